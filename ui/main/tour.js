// The welcome tour with Pemu: the full tour on first run, the lesson menu and short lessons, and
// the set-up lesson that turns features on with yes-or-no questions.
import { h, icon as spriteIcon, sleep } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { I18N, onLanguage } from '../lib/texts.js';
import { saveConfig } from './config_queue.js';
import { goView } from './nav.js';

const SEEN_KEY = 'quillbeam_tour_done_v1';

// [Spanish, English, French], as every text of the pages, named for the steps; {key} is the
// launcher shortcut.
const T = {
  next: ['Siguiente', 'Next', 'Suivant'],
  back: ['Atrás', 'Back', 'Retour'],
  skip: ['Saltar la guía', 'Skip the tour', 'Passer le guide'],
  go: ['¡Vamos!', "Let's go!", "C'est parti !"],
  close: ['Cerrar', 'Close', 'Fermer'],
  others: ['Otras lecciones', 'Other lessons', 'Autres leçons'],
  gotit: ['¡Entendido!', 'Got it!', 'Compris !'],
  try: ['Probar ahora', 'Try it now', 'Essayer'],
  full: ['La guía completa (1 minuto)', 'The full tour (1 minute)', 'Le guide complet (1 minute)'],
  yes: ['Sí, actívalo', 'Yes, turn it on', 'Oui, active'],
  no: ['Ahora no', 'Not now', 'Pas maintenant'],

  t1: ['¡Hola! Soy Pemu. En un minuto te enseño a convertir tu Windows en un escritorio vivo, al estilo Mac. ¿Preparado?',
    "Hi! I'm Pemu. In one minute I'll show you how to turn your Windows into a living, Mac-style desktop. Ready?",
    "Salut ! Je suis Pemu. En une minute, je te montre comment transformer ton Windows en un bureau vivant, façon Mac. Prêt ?"],
  t2: ['Este es el menú: tu Biblioteca de fondos, tus Pantallas, la Isla dinámica, el Escritorio Mac (Dock, barra de menús, widgets) y los Ajustes.',
    'This is the menu: your Library of wallpapers, your Screens, the dynamic Island, the Mac Desktop (Dock, menu bar, widgets) and Settings.',
    "Voici le menu : ta Bibliothèque de fonds, tes Écrans, l'Île dynamique, le Bureau Mac (Dock, barre des menus, widgets) et les Réglages."],
  t3: ['Tus fondos animados. Haz clic en uno y se pone al momento. Pasa el ratón por un video para verlo moverse, y las flechas lo abren a pantalla completa. Solo se mueven cuando se ven, para ahorrar batería.',
    'Your live wallpapers. Click one and it goes on at once. Hover a video to see it move, and the arrows open it full screen. They only move when you can see them, to save battery.',
    "Tes fonds animés. Clique sur l'un d'eux et il s'applique aussitôt. Survole une vidéo pour la voir bouger, et les flèches l'ouvrent en plein écran. Ils ne bougent que quand on les voit, pour économiser la batterie."],
  t4: ['Añade los tuyos: videos MP4 o WebM, imágenes o una escena animada entera. Cada uno tiene su propia vista previa.',
    'Add your own: MP4 or WebM videos, pictures, or a whole animated scene. Each one gets its own preview.',
    'Ajoute les tiens : vidéos MP4 ou WebM, images ou une scène animée entière. Chacun a son propre aperçu.'],
  t5: ['¿Varios monitores? Aquí eliges un fondo distinto para cada pantalla.',
    'Several monitors? Here you choose a different wallpaper for each screen.',
    'Plusieurs écrans ? Ici, tu choisis un fond différent pour chacun.'],
  t6: ['La Isla vive arriba de tu pantalla: música con su carátula, temporizadores, avisos, suelta archivos para convertirlos… Pasa el ratón para abrirla.',
    'The Island lives at the top of your screen: music with its cover, timers, notifications, drop files to convert them… Hover it to open it.',
    "L'Île vit en haut de ton écran : musique avec sa pochette, minuteurs, notifications, dépose des fichiers pour les convertir… Survole-la pour l'ouvrir."],
  t7: ['La magia del Mac: un Dock con zoom, la barra de menús, el Centro de control y widgets en el escritorio. Quillbeam puede incluso ocultar la barra de Windows.',
    'The Mac magic: a Dock with magnification, the menu bar, the Control Centre and desktop widgets. Quillbeam can even hide the Windows taskbar.',
    'La magie du Mac : un Dock avec agrandissement, la barre des menus, le Centre de contrôle et des widgets sur le bureau. Quillbeam peut même masquer la barre des tâches de Windows.'],
  t8: ['Dos trucos: pulsa Alt + Espacio para buscar apps, archivos o en la web, como en Spotlight. Y aquí abajo: vuelve a mostrar la barra de Windows o cierra Quillbeam del todo.',
    'Two tricks: press Alt + Space to search apps, files or the web, like Spotlight. And down here: show the Windows taskbar again or quit Quillbeam completely.',
    'Deux astuces : appuie sur Alt + Espace pour chercher des apps, des fichiers ou sur le web, comme Spotlight. Et ici en bas : réaffiche la barre de Windows ou quitte complètement Quillbeam.'],
  t9: ['Ajustes: idioma, iniciar con el ordenador, fluidez de escenas hasta 120 fps, sonido… ¡y aquí puedes volver a verme cuando quieras!',
    'Settings: language, start with your computer, scene smoothness up to 120 fps, sound… and you can watch me again here whenever you want!',
    "Réglages : langue, lancement avec l'ordinateur, fluidité des scènes jusqu'à 120 fps, son… et tu peux me revoir ici quand tu veux !"],
  t10: ['¡Eso es todo! ¿Quieres que te lo configure todo ahora? Son 30 segundos.',
    "That's the tour! Do you want me to set everything up for you now? It takes 30 seconds.",
    "C'est tout ! Tu veux que je configure tout pour toi maintenant ? Ça prend 30 secondes."],

  menu: ['¿Qué quieres aprender? Elige una y te llevo paso a paso.',
    'What do you want to learn? Pick one and I will take you there step by step.',
    "Qu'est-ce que tu veux apprendre ? Choisis, et je t'y emmène pas à pas."],
  mSetup: ['Configúramelo todo', 'Set everything up for me', 'Configure tout pour moi'],
  mConvert: ['Convertir un archivo', 'Convert a file', 'Convertir un fichier'],
  mWall: ['Poner un fondo', 'Put on a wallpaper', 'Mettre un fond'],
  mScreens: ['Un fondo distinto en cada pantalla', 'A different wallpaper per screen', 'Un fond différent par écran'],
  mDock: ['Encender el Dock', 'Turn on the Dock', 'Activer le Dock'],
  mSpot: ['Buscar con {key}', 'Search with {key}', 'Chercher avec {key}'],

  c1: ['Te enseño a pasar una foto, un video o un audio a otro formato (por ejemplo PNG a JPG, o un video a MP3). Todo pasa en tu ordenador, nada va a internet.',
    'I will show you how to change a photo, a video or an audio to another format (for example PNG to JPG, or a video to MP3). Everything happens on your computer, nothing goes to the internet.',
    "Je te montre comment passer une photo, une vidéo ou un audio dans un autre format (par exemple PNG en JPG, ou une vidéo en MP3). Tout se passe sur ton ordinateur, rien ne part sur internet."],
  c2: ['Primero, la Isla tiene que estar encendida: este interruptor debe estar azul. La rueda de formatos sale en la Isla.',
    'First, the Island has to be on: this switch must be blue. The format wheel appears on the Island.',
    "D'abord, l'Île doit être activée : cet interrupteur doit être bleu. La roue des formats apparaît sur l'Île."],
  c3: ['Lleva el ratón a la Isla, arriba de tu pantalla, para que se abra. Abajo, pulsa el tercer botón (los cuadraditos) y luego «Convertir».',
    'Move the mouse onto the Island at the top of your screen so it opens. Below, press the third button (the little squares) and then «Convert».',
    "Amène la souris sur l'Île en haut de ton écran pour qu'elle s'ouvre. En bas, appuie sur le troisième bouton (les petits carrés) puis sur « Convertir »."],
  c4: ['O desde aquí mismo: «Elegir archivos…» hace lo mismo. Elige uno o varios archivos. (Arrastrar archivos a la Isla no siempre funciona en Windows: usa el botón.)',
    'Or from right here: «Choose files…» does the same. Pick one or several files. (Dragging files onto the Island does not always work on Windows: use the button.)',
    "Ou d'ici même : « Choisir des fichiers… » fait pareil. Choisis un ou plusieurs fichiers. (Glisser des fichiers sur l'Île ne marche pas toujours sous Windows : utilise le bouton.)"],
  c5: ['En la Isla aparece una rueda de formatos (JPG, PNG, MP4, MP3…). Haz clic en uno. La Isla te avisa cuando termina, y el archivo nuevo se guarda junto al original.',
    'A wheel of formats appears on the Island (JPG, PNG, MP4, MP3…). Click one. The Island tells you when it is done, and the new file is saved next to the original.',
    "Une roue de formats apparaît sur l'Île (JPG, PNG, MP4, MP3…). Clique sur l'un d'eux. L'Île te prévient quand c'est fini, et le nouveau fichier est enregistré à côté de l'original."],
  w1: ['Poner un fondo animado es un clic. Mira:', 'Putting on a live wallpaper takes one click. Look:', "Mettre un fond animé, c'est un clic. Regarde :"],
  w2: ['Haz clic en cualquier tarjeta y se pone en tu escritorio al momento. Pasa el ratón por un video para verlo moverse antes.',
    'Click any card and it goes on your desktop straight away. Hover a video to see it move first.',
    "Clique sur n'importe quelle carte et elle s'applique tout de suite sur ton bureau. Survole une vidéo pour la voir bouger avant."],
  w3: ['¿Quieres los tuyos? «Importar» añade un video (MP4, WebM) o una imagen, «Escena» una carpeta animada entera. También puedes arrastrarlos a esta ventana.',
    'Want your own? «Import» adds a video (MP4, WebM) or a picture, «Scene» a whole animated folder. You can also drag them onto this window.',
    "Tu veux les tiens ? « Importer » ajoute une vidéo (MP4, WebM) ou une image, « Scène » un dossier animé entier. Tu peux aussi les glisser sur cette fenêtre."],
  w4: ['El corazón de cada tarjeta la guarda en Favoritos, y estos botones filtran la lista. ¡Eso es todo!',
    'The heart on each card saves it in Favourites, and these buttons filter the list. That is it!',
    "Le cœur de chaque carte l'enregistre dans les Favoris, et ces boutons filtrent la liste. C'est tout !"],
  s1: ['Con dos o más pantallas, cada una puede tener su propio fondo.',
    'With two or more screens, each one can have its own wallpaper.',
    'Avec deux écrans ou plus, chacun peut avoir son propre fond.'],
  s2: ['En la Biblioteca, elige la pantalla aquí en «Poner en» (o «Todas»). Esta opción solo sale cuando hay más de una pantalla conectada.',
    'In the Library, choose the screen here in «Set on» (or «All»). This choice only appears when more than one screen is connected.',
    "Dans la Bibliothèque, choisis l'écran ici dans « Appliquer sur » (ou « Tous »). Ce choix n'apparaît que si plusieurs écrans sont branchés."],
  s3: ['Luego haz clic en el fondo que quieras: se pone solo en esa pantalla.',
    'Then click the wallpaper you want: it goes only on that screen.',
    "Clique ensuite sur le fond que tu veux : il s'applique seulement à cet écran."],
  s4: ['En «Pantallas» ves qué tiene cada pantalla, y «Quitar» le quita el fondo.',
    'In «Displays» you see what each screen has, and «Remove» takes a wallpaper off.',
    "Dans « Écrans », tu vois ce qu'a chaque écran, et « Retirer » enlève un fond."],
  d1: ['El Dock es la barra de apps estilo Mac de la parte de abajo de la pantalla.',
    'The Dock is the Mac-style app bar at the bottom of the screen.',
    "Le Dock, c'est la barre d'apps façon Mac en bas de l'écran."],
  d2: ['Enciende este interruptor y el Dock aparece abajo.',
    'Turn on this switch and the Dock appears at the bottom.',
    'Active cet interrupteur et le Dock apparaît en bas.'],
  d3: ['Añade apps escribiendo su nombre aquí, o con clic derecho en una app abierta del Dock › «Mantener en el Dock». Arrastra un icono hacia arriba para quitarlo.',
    'Add apps by typing their name here, or right-click an open app in the Dock › «Keep in Dock». Drag an icon upwards to remove it.',
    "Ajoute des apps en tapant leur nom ici, ou clic droit sur une app ouverte du Dock › « Garder dans le Dock ». Fais glisser une icône vers le haut pour la retirer."],
  d4: ['Aquí eliges si se queda siempre visible o se esconde solo. «Desactivar la barra de Windows» deja solo el Dock.',
    'Here you choose whether it always stays visible or hides itself. «Turn off the Windows taskbar» leaves only the Dock.',
    "Ici, tu choisis s'il reste toujours visible ou se cache tout seul. « Désactiver la barre Windows » ne laisse que le Dock."],
  p1: ['Encuentra cualquier cosa sin abrir el menú Inicio, igual que Spotlight en un Mac.',
    'Find anything without opening the Start menu, just like Spotlight on a Mac.',
    "Trouve n'importe quoi sans ouvrir le menu Démarrer, comme Spotlight sur un Mac."],
  p2: ['Pulsa {key} (a la vez) cuando quieras. Aparece una barra de búsqueda en el centro de la pantalla.',
    'Press {key} (at the same time) whenever you want. A search bar appears in the middle of the screen.',
    "Appuie sur {key} (en même temps) quand tu veux. Une barre de recherche apparaît au milieu de l'écran."],
  p3: ['Escribe el nombre de una app, un archivo, una cuenta (como 25*4) o lo que quieras buscar en la web, y pulsa Intro. Esc la cierra.',
    'Type the name of an app, a file, a sum (like 25*4) or anything to search on the web, then press Enter. Esc closes it.',
    "Tape le nom d'une app, d'un fichier, un calcul (comme 25*4) ou ce que tu veux chercher sur le web, puis appuie sur Entrée. Échap la ferme."],
  p4: ['Con la barra de menús encendida, la lupa de arriba a la derecha hace lo mismo.',
    'With the menu bar turned on, the magnifying glass at its top right does the same.',
    'Avec la barre des menus activée, la loupe en haut à droite fait la même chose.'],
  u1: ['Te hago unas preguntas rápidas y lo enciendo todo por ti. Luego puedes cambiar lo que quieras. ¿Empezamos?',
    "I'll ask a few quick questions and turn everything on for you. You can change any of it later. Ready?",
    "Je te pose quelques questions rapides et j'active tout pour toi. Tu pourras tout changer ensuite. On y va ?"],
  u2: ['¿Quieres un Dock abajo en lugar de la barra de Windows? El menú Inicio y el botón de búsqueda van dentro, y el reloj, el Wi-Fi y la batería pasan arriba a la derecha.',
    'Do you want a Dock at the bottom instead of the Windows taskbar? The Start menu and the search button go inside it, and the clock, Wi-Fi and battery move to the top right.',
    "Tu veux un Dock en bas à la place de la barre de Windows ? Le menu Démarrer et le bouton de recherche vont dedans, et l'horloge, le Wi-Fi et la batterie passent en haut à droite."],
  u3: ['¿Quieres la barra de arriba, con el Centro de control (Wi-Fi, Bluetooth, sonido, brillo, batería y calendario)?',
    'Do you want the top bar, with the Control Centre (Wi-Fi, Bluetooth, sound, brightness, battery and calendar)?',
    'Tu veux la barre du haut, avec le Centre de contrôle (Wi-Fi, Bluetooth, son, luminosité, batterie et calendrier) ?'],
  u4: ['¿Quieres iconos de cristal en el Dock (baldosas translúcidas con un brillo suave)?',
    'Do you want glass icons in the Dock (translucent tiles with a soft shine)?',
    'Tu veux des icônes en verre dans le Dock (des tuiles translucides avec un léger reflet) ?'],
  u5: ['¿Quieres la Isla arriba, con tu música, temporizadores, el reloj y la batería a los lados, y un aviso cuando conectes auriculares o el cargador?',
    'Do you want the Island at the top, with your music, timers, the clock and battery on its sides, and a pop-up when you connect headphones or the charger?',
    "Tu veux l'Île en haut, avec ta musique, tes minuteurs, l'horloge et la batterie sur les côtés, et une alerte quand tu branches des écouteurs ou le chargeur ?"],
  u6: ['¿Quieres que los avisos de otras apps (WhatsApp, Correo…) salgan en la Isla, y que se silencie el cartel de Windows para no verlos dos veces? Todo vuelve a la normalidad si lo apagas.',
    "Do you want other apps' notifications (WhatsApp, Mail…) to show in the Island, and Windows' own pop-up to be silenced so you don't see them twice? Everything goes back to normal if you turn it off.",
    "Tu veux que les notifications des autres apps (WhatsApp, Courrier…) s'affichent dans l'Île, et que la bannière de Windows soit coupée pour ne pas les voir en double ? Tout redevient normal si tu le désactives."],
  u7: ['¿Quieres que Quillbeam arranque con tu ordenador, para que esté siempre listo?',
    'Do you want Quillbeam to start with your computer, so it is always ready?',
    'Tu veux que Quillbeam démarre avec ton ordinateur, pour être toujours prêt ?'],
  u8: ['¡Listo! Todo lo que dijiste que sí está encendido. Para cambiar algo, usa las pestañas de la izquierda; y para recuperar la barra de Windows, ve a «Escritorio».',
    'All set! Everything you said yes to is on. To change anything, use the tabs on the left; and to bring the Windows taskbar back, go to «Desktop».',
    "C'est prêt ! Tout ce à quoi tu as dit oui est activé. Pour changer quoi que ce soit, utilise les onglets à gauche ; et pour retrouver la barre de Windows, va dans « Bureau »."],
  picConvert: ['Convertir', 'Convert', 'Convertir'],
};

const reduced = !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
const langIndex = () => {
  const l = I18N.lang;
  return l === 'en' ? 1 : l === 'fr' ? 2 : 0;
};
let hotkey = '';
function keyLabel() {
  const k = hotkey || 'Alt+Espacio';
  const l = langIndex();
  return l === 1 ? k.replace('Espacio', 'Space') : l === 2 ? k.replace('Espacio', 'Espace') : k;
}
// French typography: no line break inside « » or before ? ! : ;
const frSpaces = (t) => t.replace(/« /g, '«\u00a0').replace(/ »/g, '\u00a0»').replace(/ ([?!:;])/g, '\u00a0$1');
const say = (id) => {
  const t = (T[id] ? T[id][langIndex()] : id).replace(/\{key\}/g, keyLabel());
  return langIndex() === 2 ? frSpaces(t) : t;
};

const save = async (patch) => { try { await saveConfig(patch); } catch (e) { /* ignored */ } };
const ask = (patch) => () => save(patch);

const FULL = [
  { t: 't1', view: 'library' },
  { t: 't2', a: '#nav', view: 'library' },
  { t: 't3', a: '#grid', view: 'library' },
  { t: 't4', a: '#lib-actions', view: 'library' },
  { t: 't5', a: '#screens', view: 'screens' },
  { t: 't6', a: '.nav-btn[data-view="isla"]', view: 'isla' },
  { t: 't7', a: '.nav-btn[data-view="dock"]', view: 'dock' },
  { t: 't8', a: '#side-foot', view: 'library' },
  { t: 't9', a: '.nav-btn[data-view="settings"]', view: 'settings' },
  { t: 't10', view: 'library', ask: () => { markSeen(); run(LESSONS.setup, 'learn'); return 'stop'; } },
];

const LESSONS = {
  convert: [
    { t: 'c1', view: 'isla' },
    { t: 'c2', a: '#isla-switch', view: 'isla' },
    { t: 'c3', a: '.nav-btn[data-view="isla"]', view: 'isla', pic: 'isla' },
    { t: 'c4', a: '#btn-convert', view: 'isla', try: () => { const b = document.getElementById('btn-convert'); if (b) b.click(); } },
    { t: 'c5', view: 'isla', pic: 'ring' },
  ],
  wall: [
    { t: 'w1', view: 'library' },
    { t: 'w2', a: '#grid', view: 'library' },
    { t: 'w3', a: '#lib-actions', view: 'library' },
    { t: 'w4', a: '#chips', view: 'library' },
  ],
  screens: [
    { t: 's1', view: 'library' },
    { t: 's2', a: '#target', view: 'library' },
    { t: 's3', a: '#grid', view: 'library' },
    { t: 's4', a: '#screens', view: 'screens' },
  ],
  dock: [
    { t: 'd1', view: 'dock' },
    { t: 'd2', a: '#dock-switch', view: 'dock' },
    { t: 'd3', a: '#app-search', view: 'dock' },
    { t: 'd4', a: '#seg-autohide', view: 'dock' },
  ],
  spot: [
    { t: 'p1' },
    { t: 'p2', pic: 'keys' },
    { t: 'p3', try: () => { invoke('spot_toggle').catch(() => {}); } },
    { t: 'p4' },
  ],
  setup: [
    { t: 'u1', view: 'library' },
    { t: 'u2', view: 'dock', ask: ask({ dock: true, hideTaskbar: true, controlCenter: true, dockAutohide: 'smart' }) },
    { t: 'u3', ask: ask({ menuBar: true, controlCenter: true }) },
    { t: 'u4', ask: ask({ dock: true, dockGlassIcons: true }) },
    { t: 'u5', view: 'isla', ask: ask({ isla: true, islaSides: true }) },
    { t: 'u6', ask: ask({ isla: true, notifMirror: true, notifSilence: true }) },
    { t: 'u7', view: 'settings', ask: ask({ autostart: true }) },
    { t: 'u8', view: 'library' },
  ],
};
const MENU_ITEMS = [
  ['setup', 'mSetup', 'i-wand'], ['convert', 'mConvert', 'i-convert'], ['wall', 'mWall', 'i-picture'],
  ['screens', 'mScreens', 'i-monitor'], ['dock', 'mDock', 'i-dock'], ['spot', 'mSpot', 'i-search'],
];
const MENU = [{ t: 'menu', a: '#btn-learn', menu: true }];

// ---- running state ---------------------------------------------------------------------------

const R = { steps: null, i: -1, mode: 'tour', ov: null, typing: 0, busy: 0, changing: false, answering: false };

function markSeen() {
  try { localStorage.setItem(SEEN_KEY, '1'); } catch (e) { /* counts as not seen */ }
}
function seen() {
  try { return localStorage.getItem(SEEN_KEY) !== null; } catch (e) { return false; }
}

// The tour's shorthands: its icons are bubble-sized unless told otherwise.
const icon = (name, cls) => spriteIcon(name, cls || 'tb-icon');
const el = (tag, cls, text) => h(tag, { class: cls || null, text });

const PEMU_SVG = `
<svg viewBox="0 0 120 156" class="pemu-svg" aria-hidden="true">
<ellipse class="p-shadow" cx="60" cy="150" rx="30" ry="5"/>
<g class="p-body">
  <path d="M32 150 C30 118 38 100 60 100 C82 100 90 118 88 150 Z" fill="#f4f6ff" stroke="#c9d0f0" stroke-width="2"/>
  <g class="p-arm-l"><path d="M36 112 C24 118 20 128 22 136" stroke="#f4f6ff" stroke-width="9" stroke-linecap="round" fill="none"/></g>
  <g class="p-arm-r"><path d="M84 112 C96 118 100 128 98 136" stroke="#f4f6ff" stroke-width="9" stroke-linecap="round" fill="none"/></g>
</g>
<g class="p-head">
  <path d="M18 62 C18 26 40 12 60 12 C80 12 102 26 102 62 C102 92 84 106 60 106 C36 106 18 92 18 62 Z" fill="#ffffff" stroke="#c9d0f0" stroke-width="2"/>
  <circle cx="60" cy="64" r="32" fill="#ffe1cf"/>
  <path d="M28 56 C30 30 50 24 60 24 C76 24 92 32 92 56 C84 44 74 40 66 42 C60 36 48 38 40 46 C36 50 32 52 28 56 Z" fill="#4aa3ff"/>
  <path d="M44 36 C52 28 70 28 78 36" stroke="#7cc0ff" stroke-width="3" fill="none" stroke-linecap="round"/>
  <g class="p-eyes"><circle cx="48" cy="66" r="5" fill="#23264a"/><circle cx="72" cy="66" r="5" fill="#23264a"/>
    <circle cx="49.5" cy="64.5" r="1.6" fill="#fff"/><circle cx="73.5" cy="64.5" r="1.6" fill="#fff"/></g>
  <g class="p-lids"><rect x="41" y="58" width="14" height="0" fill="#ffe1cf"/><rect x="65" y="58" width="14" height="0" fill="#ffe1cf"/></g>
  <circle cx="40" cy="76" r="4" fill="#ffb3b3" opacity="0.6"/><circle cx="80" cy="76" r="4" fill="#ffb3b3" opacity="0.6"/>
  <ellipse class="p-mouth" cx="60" cy="82" rx="6" ry="3" fill="#c8505c"/>
</g>
</svg>`;

function build() {
  const layer = el('div', 'tour-layer' + (reduced ? ' reduced' : ''));
  layer.setAttribute('role', 'dialog');
  const spot = el('div', 'tour-spot');
  const portalA = el('div', 'tour-portal');
  const portalB = el('div', 'tour-portal');
  const pemu = el('div', 'tour-pemu');
  pemu.innerHTML = PEMU_SVG; // fixed artwork of this script, no outside text
  const bubble = el('div', 'tour-bubble');
  const pic = el('div', 'tb-pic');
  const text = el('div', 'tb-text');
  const menu = el('div', 'tb-menu');
  const dots = el('div', 'tb-dots');
  const bar = el('div', 'tb-bar');
  const btn = (cls) => { const b = el('button', 'tbtn ' + cls); b.type = 'button'; return b; };
  const b = {
    skip: btn('skip'), others: btn('others'), try: btn('try'), no: btn('no'), yes: btn('yes primary'),
    back: btn('back'), next: btn('next primary'),
  };
  // The step's own buttons go together: a row too narrow for all moves them whole under the skip.
  const acts = el('span', 'tb-acts');
  acts.append(b.others, b.try, b.no, b.yes, b.back, b.next);
  bar.append(b.skip, el('span', 'grow'), acts);
  bubble.append(pic, text, menu, dots, bar);
  layer.append(spot, portalA, portalB, pemu, bubble);
  document.body.append(layer);
  b.next.addEventListener('click', next);
  b.back.addEventListener('click', back);
  b.skip.addEventListener('click', () => end());
  b.yes.addEventListener('click', () => answer(true));
  b.no.addEventListener('click', () => answer(false));
  b.try.addEventListener('click', tryNow);
  b.others.addEventListener('click', () => run(MENU, 'learn'));
  const ov = { layer, spot, portalA, portalB, pemu, bubble, pic, text, menu, dots, b, rect: null };
  ov.onKey = (e) => {
    if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); end(); }
    else if (e.key === 'ArrowRight') { e.preventDefault(); next(); }
    else if (e.key === 'ArrowLeft') { e.preventDefault(); back(); }
  };
  ov.onResize = () => place();
  document.addEventListener('keydown', ov.onKey, true);
  window.addEventListener('resize', ov.onResize);
  requestAnimationFrame(() => layer.classList.add('in'));
  return ov;
}

function anchorRect(step) {
  if (!step || !step.a) return null;
  const el = document.querySelector(step.a);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return null;
  return r;
}

// Puts the spotlight, Pemu and the bubble in place; returns Pemu's feet.
function place() {
  const ov = R.ov;
  if (!ov) return { x: 0, y: 0 };
  const W = window.innerWidth;
  const H = window.innerHeight;
  const w = Math.min(170, 0.16 * W);
  const ph = 1.3 * w;
  const r = anchorRect(R.steps && R.steps[R.i]);
  let x;
  let y;
  if (r) {
    Object.assign(ov.spot.style, { left: r.left - 6 + 'px', top: r.top - 6 + 'px', width: r.width + 12 + 'px', height: r.height + 12 + 'px' });
    x = r.right + 24 + w < W ? r.right + 24 : Math.max(12, r.left - w - 24);
    if (r.width > W / 2) x = Math.min(W - w - 24, r.left + 0.6 * r.width);
    y = Math.min(H - ph - 20, Math.max(60, r.top + Math.min(r.height, 360) / 2 - ph / 2));
  } else {
    Object.assign(ov.spot.style, { left: W / 2 + 'px', top: H / 2 + 'px', width: '0px', height: '0px' });
    x = W / 2 - w - 40;
    y = H / 2 - ph / 2;
  }
  ov.rect = r;
  Object.assign(ov.pemu.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: ph + 'px' });
  const bw = Math.min(380, W - 40);
  ov.bubble.style.width = bw + 'px';
  const bh = Math.max(200, ov.bubble.offsetHeight);
  let bx = x + w + 14;
  let by = y + 10;
  let side = 'left';
  if (bx + bw > W - 16) { bx = Math.max(16, x - bw - 14); side = 'right'; }
  if (by + bh + 20 > H) by = H - bh - 20;
  if (r && bx < r.right && bx + bw > r.left && by < r.bottom && by + bh > r.top) {
    by = r.bottom + bh + 20 < H ? r.bottom + 18 : Math.max(50, r.top - bh - 18);
  }
  by = Math.max(50, by);
  Object.assign(ov.bubble.style, { left: bx + 'px', top: by + 'px' });
  ov.bubble.dataset.pointer = side;
  return { x: x + w / 2, y: y + ph - 6 };
}

function openPortal(p, feet) {
  Object.assign(p.style, { left: feet.x + 'px', top: feet.y + 'px' });
  p.classList.add('open');
}

// The bar's buttons take no click while a step is being shown or answered: a second click then
// would act on the step that is going away. Closing is always there.
function setBar(ov, on) {
  for (const [name, b] of Object.entries(ov.b)) if (name !== 'skip') b.disabled = !on;
}

async function show(i) {
  const ov = R.ov;
  if (!ov) return;
  const token = ++R.busy;
  // A later step shown, or the end, makes this one stale: it stops at its next wait.
  const current = () => R.ov === ov && token === R.busy;
  R.changing = true;
  setBar(ov, false);
  const first = R.shown === undefined || R.shown === null;
  if (!first && !reduced) {
    const pr = ov.pemu.getBoundingClientRect();
    openPortal(ov.portalA, { x: pr.left + pr.width / 2, y: pr.bottom - 8 });
    ov.pemu.classList.add('dive');
    await sleep(520);
    if (!current()) return;
  }
  R.i = i;
  R.shown = i;
  const step = R.steps[i];
  if (step.view) goView(step.view);
  await sleep(first ? 450 : 380);
  if (!current()) return;
  const el = step.a ? document.querySelector(step.a) : null;
  if (el) {
    const r = el.getBoundingClientRect();
    if (r.top < 40 || r.bottom > window.innerHeight - 40) {
      el.scrollIntoView({ block: 'center', behavior: 'instant' });
      await sleep(60);
    }
  }
  if (!current()) return;
  R.changing = false;
  ov.pemu.classList.remove('dive');
  ov.portalA.classList.remove('open');
  fill(step);
  const feet = place();
  if (!reduced) {
    openPortal(ov.portalB, feet);
    ov.pemu.classList.add('rise');
    setTimeout(() => {
      ov.pemu.classList.remove('rise');
      setTimeout(() => ov.portalB.classList.remove('open'), 260);
    }, 560);
  }
  type(say(step.t));
}

function fill(step) {
  const ov = R.ov;
  const b = ov.b;
  const last = R.i === R.steps.length - 1;
  const isMenu = !!step.menu;
  const isAsk = !!step.ask;
  const full = R.mode === 'tour';
  ov.pic.replaceChildren();
  ov.pic.hidden = !step.pic;
  if (step.pic) ov.pic.append(drawing(step.pic));
  ov.menu.replaceChildren();
  ov.menu.hidden = !isMenu;
  if (isMenu) {
    for (const [id, label, ico] of MENU_ITEMS) {
      const m = el('button', 'tb-item');
      m.type = 'button';
      m.dataset.lesson = id;
      m.append(icon(ico), el('span', '', say(label)));
      m.addEventListener('click', () => learnNow(id));
      ov.menu.append(m);
    }
    const all = el('button', 'tb-item tb-full');
    all.type = 'button';
    all.dataset.lesson = 'tour';
    all.append(icon('i-sparkles'), el('span', '', say('full')));
    all.addEventListener('click', () => run(FULL, 'tour'));
    ov.menu.append(all);
  }
  const learnBtn = document.getElementById('btn-learn');
  if (learnBtn) learnBtn.classList.toggle('lit', isMenu);
  ov.dots.replaceChildren();
  if (!isMenu) {
    R.steps.forEach((s, k) => ov.dots.append(el('i', k === R.i ? 'on' : '')));
  }
  b.back.hidden = R.i === 0 || isMenu || isAsk;
  b.next.hidden = isMenu || isAsk;
  b.yes.hidden = !isAsk;
  b.no.hidden = !isAsk;
  setBar(ov, !R.answering && !R.changing);
  b.next.textContent = say(last ? (full ? 'go' : 'gotit') : 'next');
  b.back.textContent = say('back');
  b.yes.textContent = say('yes');
  b.no.textContent = say('no');
  b.skip.textContent = say(full ? 'skip' : 'close');
  b.others.textContent = say('others');
  b.others.hidden = !(R.mode === 'learn' && last && !isMenu);
  b.try.textContent = say('try');
  b.try.hidden = !step.try;
  ov.pemu.classList.toggle('wave', R.i === 0 || last);
}

function drawing(kind) {
  const box = el('div', 'pic pic-' + kind);
  if (kind === 'isla') {
    const pill = el('div', 'pic-pill');
    const tab = (ico, cls) => { const t = el('span', 'pic-tab' + (cls || '')); t.append(icon(ico)); return t; };
    const third = tab('i-squares', ' hot');
    third.append(el('b', 'pic-num', '3'));
    pill.append(tab('i-music'), tab('i-timer'), third);
    const chip = el('span', 'pic-chip');
    chip.append(icon('i-convert'), el('span', '', say('picConvert')));
    box.append(pill, el('span', 'pic-arrow', '→'), chip);
  } else if (kind === 'ring') {
    box.append(icon('i-file', 'pic-file'));
    ['JPG', 'PNG', 'WEBP', 'MP4', 'MP3', 'GIF'].forEach((f, k) => {
      const s = el('span', 'pic-fmt', f);
      s.style.setProperty('--k', String(k));
      box.append(s);
    });
  } else if (kind === 'keys') {
    keyLabel().split('+').forEach((k, n) => {
      if (n) box.append(el('span', 'pic-plus', '+'));
      box.append(el('kbd', 'pic-key', k.trim()));
    });
  }
  return box;
}

function type(text) {
  const ov = R.ov;
  if (!ov) return;
  const id = ++R.typing;
  if (reduced) { ov.text.textContent = text; return; }
  ov.text.textContent = '';
  ov.pemu.classList.add('talking');
  let n = 0;
  const tick = () => {
    if (R.typing !== id || R.ov !== ov) return;
    n = Math.min(text.length, n + 2);
    ov.text.textContent = text.slice(0, n);
    if (n < text.length) setTimeout(tick, 16);
    else ov.pemu.classList.remove('talking');
  };
  tick();
}

// The arrow keys, like the buttons, act on nothing while a step comes in.
function next() {
  if (!R.ov || R.changing) return;
  const step = R.steps[R.i];
  if (!step || step.menu || step.ask) return;
  if (R.i + 1 < R.steps.length) show(R.i + 1);
  else end();
}
function back() {
  if (R.ov && !R.changing && R.i > 0) show(R.i - 1);
}

async function answer(yes) {
  const ov = R.ov;
  if (!ov) return;
  const at = R.i;
  const step = R.steps[at];
  if (!step || !step.ask) return;
  R.answering = true;
  setBar(ov, false);
  let out;
  try {
    if (yes) out = await step.ask();
  } catch (e) {
    out = undefined;
  } finally {
    R.answering = false;
  }
  // Another run of steps may have begun meanwhile; it goes on from where it is.
  if (out === 'stop' || R.ov !== ov || R.i !== at || R.steps[at] !== step) return;
  if (at + 1 < R.steps.length) show(at + 1);
  else end();
}

function tryNow() {
  const step = R.ov && R.steps[R.i];
  if (!step || !step.try) return;
  end();
  setTimeout(() => { try { step.try(); } catch (e) { /* ignored */ } }, reduced ? 0 : 400);
}

function run(steps, mode) {
  R.steps = steps;
  R.mode = mode;
  if (!R.ov) {
    R.ov = build();
    R.shown = null;
  }
  show(0);
}

function end() {
  const ov = R.ov;
  if (!ov) return;
  const wasTour = R.mode === 'tour';
  if (wasTour) markSeen();
  document.removeEventListener('keydown', ov.onKey, true);
  window.removeEventListener('resize', ov.onResize);
  R.ov = null;
  R.shown = null;
  R.typing++;
  const learnBtn = document.getElementById('btn-learn');
  if (learnBtn) learnBtn.classList.remove('lit');
  ov.layer.classList.remove('in');
  ov.layer.classList.add('out');
  const remove = () => ov.layer.remove();
  if (reduced) remove(); else setTimeout(remove, 380);
  if (wasTour) goView('library');
}

async function refreshKey() {
  try {
    const k = await invoke('spot_hotkey');
    if (typeof k === 'string' && k) hotkey = k;
  } catch (e) { /* keeps the label */ }
}

function learnNow(id) {
  if (!Object.prototype.hasOwnProperty.call(LESSONS, id)) return;
  refreshKey().then(() => run(LESSONS[id], 'learn'));
}

// A language change while Pemu talks: the current step again in the new language.
onLanguage(() => {
  if (R.ov && R.steps && R.steps[R.i]) {
    fill(R.steps[R.i]);
    place();
    type(say(R.steps[R.i].t));
  }
});

export const Tour = {
  start: () => run(FULL, 'tour'),
  menu: () => { refreshKey().then(() => run(MENU, 'learn')); },
  learn: learnNow,
  maybeFirstRun: () => { if (!seen()) setTimeout(() => { if (!R.ov) run(FULL, 'tour'); }, 1600); },
};

// The tour's own look, kept with it.
const css = `
.tour-layer{position:fixed;inset:0;z-index:95;opacity:0;transition:opacity .3s}
.tour-layer.in{opacity:1}.tour-layer.out{opacity:0;pointer-events:none}.tour-layer.reduced{transition:none}
.tour-spot{position:absolute;border-radius:14px;box-shadow:0 0 0 3px #7c6cff,0 0 0 9999px rgba(10,14,30,.55);transition:all .35s ease;pointer-events:none}
.tour-layer.reduced .tour-spot,.tour-layer.reduced .tour-bubble,.tour-layer.reduced .tour-pemu{transition:none}
.tour-pemu{position:absolute;transition:left .35s ease,top .35s ease;pointer-events:none}
.pemu-svg{width:100%;height:100%;overflow:visible}
.tour-layer:not(.reduced) .p-head,.tour-layer:not(.reduced) .p-body{animation:pemu-bob 2.6s ease-in-out infinite;transform-origin:60px 100px}
.tour-layer:not(.reduced) .p-lids rect{animation:pemu-blink 4.2s infinite}
.tour-pemu.talking .p-mouth{animation:pemu-talk .18s ease-in-out infinite alternate}
.tour-pemu.wave .p-arm-r{animation:pemu-wave .6s ease-in-out 3;transform-origin:84px 112px}
.tour-layer.reduced .tour-pemu *{animation:none!important}
.tour-pemu.dive{transition:transform .5s ease-in,opacity .5s;transform:translateY(40%) scale(.2);opacity:0}
.tour-pemu.rise{animation:pemu-rise .56s ease-out}
@keyframes pemu-rise{from{transform:translateY(40%) scale(.2);opacity:0}to{transform:none;opacity:1}}
@keyframes pemu-bob{0%,100%{transform:translateY(0)}50%{transform:translateY(-3px)}}
@keyframes pemu-blink{0%,94%,100%{height:0}96%{height:12px}}
@keyframes pemu-talk{from{transform:scaleY(.4)}to{transform:scaleY(1.2)}}
@keyframes pemu-wave{0%,100%{transform:rotate(0)}50%{transform:rotate(-40deg)}}
.p-mouth{transform-box:fill-box;transform-origin:center}
.tour-portal{position:absolute;width:0;height:0;border-radius:50%;transform:translate(-50%,-50%);background:radial-gradient(closest-side,#1a1140 30%,#7c6cff 70%,transparent);transition:width .26s,height .26s;pointer-events:none}
.tour-portal.open{width:120px;height:26px}
.tour-bubble{position:absolute;background:var(--panel,#1b1c33);color:var(--text,#ecebff);border-radius:16px;padding:16px 16px 12px;box-shadow:0 18px 50px rgba(0,0,0,.45);transition:left .35s ease,top .35s ease;font-size:14px;user-select:text}
.tour-bubble::before{content:"";position:absolute;top:34px;width:14px;height:14px;background:inherit;transform:rotate(45deg)}
.tour-bubble[data-pointer=left]::before{left:-6px}.tour-bubble[data-pointer=right]::before{right:-6px}
.tb-text{min-height:62px;line-height:1.5;white-space:pre-wrap}
.tb-menu{display:flex;flex-direction:column;gap:4px;margin-top:10px}
.tb-item{display:flex;align-items:center;gap:10px;text-align:left;padding:7px 10px;border-radius:10px;border:1px solid var(--line,rgba(255,255,255,.08));background:transparent;color:inherit;cursor:pointer;font:inherit}
.tb-item:hover{background:rgba(124,108,255,.18)}.tb-full{margin-top:8px;border-style:dashed}
.tb-icon{width:18px;height:18px;fill:none;stroke:currentColor;stroke-width:1.8;stroke-linecap:round;stroke-linejoin:round;flex:none}
.pic-chip{display:inline-flex;align-items:center;gap:5px}
.tb-dots{display:flex;gap:5px;margin:12px 0 6px}.tb-dots i{width:6px;height:6px;border-radius:50%;background:rgba(127,127,160,.4)}.tb-dots i.on{background:#7c6cff;width:16px;border-radius:3px}
.tb-bar{display:flex;gap:6px;align-items:center;flex-wrap:wrap;margin-top:6px}.tb-bar .grow{flex:1}
.tb-acts{display:flex;gap:6px;align-items:center;margin-left:auto}
.tbtn{border:1px solid var(--line,rgba(255,255,255,.1));background:transparent;color:inherit;border-radius:9px;padding:6px 11px;cursor:pointer;font:inherit;font-size:13px;white-space:nowrap}
.tbtn.primary{background:#7c6cff;border-color:transparent;color:#fff}.tbtn.skip{color:var(--muted,#a5a4c4);border-color:transparent;padding-left:2px}
.tbtn:disabled{opacity:.5}
.tb-pic{margin-bottom:10px}
.pic{display:flex;align-items:center;justify-content:center;gap:10px;padding:12px;border-radius:12px;background:rgba(124,108,255,.12);position:relative}
.pic-pill{display:flex;gap:6px;background:#000;color:#fff;border-radius:999px;padding:6px 10px}
.pic-tab{width:26px;height:26px;display:grid;place-items:center;border-radius:8px;background:#222;position:relative}
.pic-tab.hot{background:#7c6cff}.pic-num{position:absolute;top:-8px;right:-8px;background:#f5b74e;color:#000;border-radius:50%;width:16px;height:16px;font-size:11px;display:grid;place-items:center}
.pic-chip{background:#000;color:#fff;border-radius:999px;padding:5px 10px;font-size:12.5px}
.pic-ring{height:120px}.pic-file{width:34px;height:34px;fill:none;stroke:currentColor;stroke-width:1.6}
.pic-fmt{position:absolute;left:50%;top:50%;font-size:11px;font-weight:700;padding:2px 6px;border-radius:6px;background:#7c6cff;color:#fff;transform:translate(-50%,-50%) rotate(calc(var(--k)*60deg)) translateY(-46px) rotate(calc(var(--k)*-60deg))}
.pic-key{display:inline-block;min-width:34px;padding:6px 10px;border-radius:8px;background:#fff;color:#222;border:1px solid #ccc;border-bottom-width:3px;font:600 13px/1 system-ui,sans-serif;text-align:center}
.pic-plus{font-weight:700}
`;
const style = document.createElement('style');
style.textContent = css;
document.head.append(style);
