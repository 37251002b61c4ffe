// Texts of the pages in every language. Every page is written in Spanish; this dictionary maps each
// Spanish text to its English and French texts, keeps the page's language and follows the one the
// core keeps. A key "text@word" gives one Spanish text a second translation. Pages reach it through
// lib/texts.js, and add texts of their own with I18N.extend in the same shape.

// [Spanish key, English, French]
const ENTRIES = [
  // Main window, fixed texts of its page
  ["Biblioteca", "Library", "Bibliothèque"],
  ["Pantallas", "Displays", "Écrans"],
  ["Isla", "Island", "Île"],
  ["Escritorio", "Desktop", "Bureau"],
  ["Ajustes", "Settings", "Réglages"],
  ["Sin fondo", "No wallpaper", "Aucun fond"],
  ["Pausar todo", "Pause all", "Tout mettre en pause"],
  ["Elige un fondo y se pone al instante. Solo se mueve cuando se ve.", "Pick a wallpaper and it goes on at once. It only moves when you can see it.", "Choisissez un fond, il s'applique aussitôt. Il ne bouge que lorsqu'il est visible."],
  ["Buscar", "Search", "Rechercher"],
  ["Escena", "Scene", "Scène"],
  ["Importar", "Import", "Importer"],
  ["Todo", "All", "Tout"],
  ["Favoritos", "Favorites", "Favoris"],
  ["Videos", "Videos", "Vidéos"],
  ["Escenas", "Scenes", "Scènes"],
  ["Imágenes", "Images", "Images"],
  ["Arrastra aquí tus videos 4K", "Drag your 4K videos here", "Glissez vos vidéos 4K ici"],
  ["MP4 o WebM · imágenes · carpetas de escenas HTML", "MP4 or WebM · images · HTML scene folders", "MP4 ou WebM · images · dossiers de scènes HTML"],
  ["Cada pantalla tiene su fondo y su propia pausa inteligente.", "Each display has its own wallpaper and its own smart pause.", "Chaque écran a son fond et sa propre pause intelligente."],
  ["Una píldora arriba de la pantalla con tu música, temporizadores y avisos. Pasa el ratón por encima para abrirla.", "A pill at the top of the screen with your music, timers and alerts. Hover over it to open it.", "Une pilule en haut de l'écran avec votre musique, vos minuteurs et vos alertes. Survolez-la pour l'ouvrir."],
  ["Tu canción", "Your song", "Votre chanson"],
  ["Artista · Spotify", "Artist · Spotify", "Artiste · Spotify"],
  ["¡Tiempo!", "Time's up!", "Temps écoulé !"],
  ["Pomodoro terminado", "Pomodoro finished", "Pomodoro terminé"],
  ["Música", "Music", "Musique"],
  ["Lo que suena en Spotify, YouTube, Apple Music, VLC… con carátula, barra de progreso y controles.", "What's playing in Spotify, YouTube, Apple Music, VLC… with cover art, progress bar and controls.", "Ce qui joue dans Spotify, YouTube, Apple Music, VLC… avec pochette, barre de progression et commandes."],
  ["Temporizadores", "Timers", "Minuteurs"],
  ["1, 5, 15 minutos o Pomodoro de 25 con un clic. Suena y avisa al terminar.", "1, 5 or 15 minutes, or a 25-minute Pomodoro, in one click. It rings and tells you when it's done.", "1, 5 ou 15 minutes, ou un Pomodoro de 25, en un clic. Il sonne et vous prévient à la fin."],
  ["Avisos", "Alerts", "Alertes"],
  ["Canción nueva, cargador conectado, batería baja y cambio de fondo.", "New song, charger plugged in, low battery and wallpaper change.", "Nouvelle chanson, chargeur branché, batterie faible et changement de fond."],
  ["Ambiente y apps", "Ambience and apps", "Ambiance et apps"],
  ["Lluvia, mar, ruido blanco o marrón para concentrarte, y botones directos a Spotify y Apple Music.", "Rain, sea, white or brown noise to help you focus, and shortcuts to Spotify and Apple Music.", "Pluie, mer, bruit blanc ou brun pour vous concentrer, et des raccourcis vers Spotify et Apple Music."],
  ["Discreta", "Discreet", "Discrète"],
  ["Se esconde sola en juegos y videos a pantalla completa.", "Hides by itself in full-screen games and videos.", "Se cache toute seule dans les jeux et vidéos en plein écran."],
  ["Forma", "Shape", "Forme"],
  ["“Automática” usa el notch en un MacBook con notch (se funde con la cámara) y la píldora en el resto. “Notch” la pega arriba del todo, rectangular con las esquinas de abajo redondeadas.", "“Automatic” uses the notch on a MacBook that has one (it blends with the camera) and the pill everywhere else. “Notch” sticks it to the very top, rectangular with rounded bottom corners.", "« Automatique » utilise l'encoche sur un MacBook qui en a une (elle se fond avec la caméra) et la pilule ailleurs. « Encoche » la colle tout en haut, rectangulaire avec les coins du bas arrondis."],
  ["Automática", "Automatic", "Automatique"],
  ["Píldora", "Pill", "Pilule"],
  ["Notch", "Notch", "Encoche"],
  ["Probar un aviso", "Try an alert", "Essayer une alerte"],
  ["Para ver cómo se ve una notificación en la Isla.", "To see how a notification looks in the Island.", "Pour voir à quoi ressemble une notification dans l'Île."],
  ["Probar", "Test", "Tester"],
  ["Escritorio estilo Mac", "Mac-style desktop", "Bureau façon Mac"],
  ["Una barra de apps abajo como la del Mac: los iconos crecen al pasar el ratón, las apps abiertas llevan un puntito y puedes soltar archivos encima. Todo es opcional y se apaga con este botón.", "An app bar at the bottom like the Mac's: icons grow as you hover, open apps get a little dot and you can drop files on them. It's all optional and turns off with this switch.", "Une barre d'apps en bas comme celle du Mac : les icônes grossissent au survol, les apps ouvertes ont un petit point et vous pouvez y déposer des fichiers. Tout est facultatif et se désactive avec ce bouton."],
  ["Tamaño", "Size", "Taille"],
  ["Más pequeño si tienes muchas apps en el Dock.", "Smaller if you have lots of apps in the Dock.", "Plus petit si vous avez beaucoup d'apps dans le Dock."],
  ["Zoom al pasar el ratón", "Magnify on hover", "Agrandir au survol"],
  ["Los iconos crecen como en macOS.", "Icons grow just like in macOS.", "Les icônes grossissent comme sous macOS."],
  ["Iconos estilo Mac", "Mac-style icons", "Icônes façon Mac"],
  ["Cada icono en una baldosa redondeada con el color de la app. Apágalo para ver los iconos originales de Windows.", "Each icon on a rounded tile in the app's colour. Turn it off to see the original Windows icons.", "Chaque icône sur une tuile arrondie à la couleur de l'app. Désactivez-le pour voir les icônes d'origine de Windows."],
  ["Cuándo se ve", "When it shows", "Quand il s'affiche"],
  ["“Siempre visible”: el Dock se queda fijo abajo. “Inteligente”: se esconde cuando una ventana lo tapa. “Ocultar”: solo sale al llevar el ratón abajo. En juegos y videos a pantalla completa siempre se quita.", "“Always visible”: the Dock stays at the bottom. “Smart”: it hides when a window covers it. “Hide”: it only comes up when you move the mouse to the bottom. It always gets out of the way in full-screen games and videos.", "« Toujours visible » : le Dock reste en bas. « Intelligent » : il se cache quand une fenêtre le recouvre. « Masquer » : il n'apparaît qu'en amenant la souris en bas. Dans les jeux et vidéos en plein écran, il s'efface toujours."],
  ["Siempre visible", "Always visible", "Toujours visible"],
  ["Inteligente", "Smart", "Intelligent"],
  ["Ocultar", "Hide", "Masquer"],
  ["Desactivar la barra de Windows", "Turn off the Windows taskbar", "Désactiver la barre Windows"],
  ["El Dock ocupa su sitio y la barra ya no vuelve a salir al pasar el ratón por abajo. Solo mientras el Dock está encendido: al apagarlo o cerrar Quillbeam la barra vuelve exactamente como estaba.", "The Dock takes its place and the taskbar no longer pops up when you move the mouse to the bottom. Only while the Dock is on: turn it off or quit Quillbeam and the taskbar comes back exactly as it was.", "Le Dock prend sa place et la barre ne réapparaît plus quand la souris passe en bas. Seulement tant que le Dock est activé : en le désactivant ou en quittant Quillbeam, la barre revient exactement comme avant."],
  ["Barra de menús", "Menu bar", "Barre des menus"],
  ["Arriba a la izquierda, como en el Mac: el nombre de la app que usas y sus menús Archivo, Edición, Ver y Ventana, “Forzar salida”, apagar y, con el Explorador delante, el menú Ir (Documentos, Descargas…).", "Top left, like on the Mac: the name of the app you're using and its File, Edit, View and Window menus, “Force Quit”, shut down and, with File Explorer in front, the Go menu (Documents, Downloads…).", "En haut à gauche, comme sur le Mac : le nom de l'app utilisée et ses menus Fichier, Édition, Présentation et Fenêtre, « Forcer à quitter », éteindre et, avec l'Explorateur au premier plan, le menu Aller (Documents, Téléchargements…)."],
  ["Centro de control", "Control Centre", "Centre de contrôle"],
  ["Arriba a la derecha, como en el Mac: hora, Wi-Fi y batería. Pasa el ratón por encima para el volumen, el brillo, Wi-Fi, Bluetooth, proyectar a una tele, notificaciones y apagar.", "Top right, like on the Mac: time, Wi-Fi and battery. Hover over it for volume, brightness, Wi-Fi, Bluetooth, casting to a TV, notifications and shutting down.", "En haut à droite, comme sur le Mac : heure, Wi-Fi et batterie. Survolez-le pour le volume, la luminosité, le Wi-Fi, le Bluetooth, la diffusion vers une télé, les notifications et l'extinction."],
  ["Estilo", "Style", "Style"],
  ["Dock, Centro de control, menús y widgets de cristal, con brillo en los bordes y el fondo animado asomando por detrás.", "Glass Dock, Control Centre, menus and widgets, with shiny edges and your live wallpaper peeking through.", "Dock, Centre de contrôle, menus et widgets en verre, avec des reflets sur les bords et le fond animé visible en transparence."],
  ["Transparencia del cristal", "Glass transparency", "Transparence du verre"],
  ["Más a la derecha, más transparente.", "Further right, more transparent.", "Plus à droite, plus transparent."],
  ["Tus widgets", "Your widgets", "Vos widgets"],
  ["Ninguno todavía.", "None yet.", "Aucun pour l'instant."],
  ["Editar widgets", "Edit widgets", "Modifier les widgets"],
  ["Reloj, calendario, el tiempo, batería, música, notas y hora mundial. En el editor los mueves arrastrando, cambias su tamaño (S / M / L), los quitas con “−” y añades más. Se ven en el escritorio de la pantalla principal, encima de tu fondo de Quillbeam y detrás de los iconos.", "Clock, calendar, weather, battery, music, notes and world clock. In the editor you drag them around, change their size (S / M / L), remove them with “−” and add more. They show on the main display's desktop, over your Quillbeam wallpaper and behind the icons.", "Horloge, calendrier, météo, batterie, musique, notes et heure mondiale. Dans l'éditeur, vous les déplacez en les faisant glisser, changez leur taille (S / M / L), les retirez avec « − » et en ajoutez d'autres. Ils s'affichent sur le bureau de l'écran principal, au-dessus de votre fond Quillbeam et derrière les icônes."],
  ["Ciudad para el tiempo", "City for the weather", "Ville pour la météo"],
  ["Datos de Open-Meteo, gratis y sin cuenta.", "Data from Open-Meteo, free and with no account.", "Données d'Open-Meteo, gratuites et sans compte."],
  ["Ej.: Lyon", "E.g. Lyon", "Ex. : Lyon"],
  ["Apps en el Dock", "Apps in the Dock", "Apps dans le Dock"],
  ["Truco: clic derecho en una app abierta del Dock ›", "Tip: right-click an open app in the Dock ›", "Astuce : clic droit sur une app ouverte du Dock ›"],
  ["Mantener en el Dock", "Keep in Dock", "Garder dans le Dock"],
  [". Arrastra un icono hacia arriba para quitarlo, o de lado para cambiarlo de sitio.", ". Drag an icon up to remove it, or sideways to move it.", ". Faites glisser une icône vers le haut pour la retirer, ou sur le côté pour la déplacer."],
  ["Añadir una app… (escribe su nombre)", "Add an app… (type its name)", "Ajouter une app… (tapez son nom)"],
  ["Iconos estilo Mac en el escritorio", "Mac-style icons on the desktop", "Icônes façon Mac sur le bureau"],
  ["Cambia el icono de los accesos directos de tu escritorio por la versión redondeada. Quillbeam guarda los originales: al apagarlo vuelven tal cual.", "Replaces the icons of your desktop shortcuts with the rounded version. Quillbeam keeps the originals: turn it off and they come back as they were.", "Remplace l'icône des raccourcis de votre bureau par la version arrondie. Quillbeam garde les originales : en le désactivant, elles reviennent telles quelles."],
  ["El aspecto del Explorador de archivos no se puede cambiar sin programas que modifican Windows por dentro; Quillbeam no toca el sistema, solo usa opciones oficiales que se pueden deshacer.", "File Explorer's look can't be changed without programs that modify Windows from the inside; Quillbeam doesn't touch the system, it only uses official options that can be undone.", "L'apparence de l'Explorateur de fichiers ne peut pas changer sans des programmes qui modifient Windows de l'intérieur ; Quillbeam ne touche pas au système, il n'utilise que des options officielles réversibles."],
  ["Todo está pensado para gastar lo mínimo. Lo normal es no tocar nada.", "Everything is designed to use as little as possible. Usually you don't need to change anything.", "Tout est pensé pour consommer le minimum. En général, inutile de toucher à quoi que ce soit."],
  ["Pausa inteligente", "Smart pause", "Pause intelligente"],
  ["Si una ventana o un juego tapa el escritorio, el fondo se congela y deja la tarjeta gráfica libre.", "If a window or a game covers the desktop, the wallpaper freezes and leaves the graphics card free.", "Si une fenêtre ou un jeu recouvre le bureau, le fond se fige et libère la carte graphique."],
  ["Siempre activa", "Always on", "Toujours active"],
  ["Pausar con batería", "Pause on battery", "Pause sur batterie"],
  ["En portátiles, el fondo se queda quieto cuando no está enchufado.", "On laptops, the wallpaper stays still when it isn't plugged in.", "Sur les portables, le fond reste immobile quand l'appareil n'est pas branché."],
  ["Sonido de los videos", "Video sound", "Son des vidéos"],
  ["Apagado por defecto.", "Off by default.", "Désactivé par défaut."],
  ["Encaje", "Fit", "Ajustement"],
  ["Rellenar recorta los bordes; Ajustar muestra el video entero.", "Fill crops the edges; Fit shows the whole video.", "Remplir rogne les bords ; Ajuster montre toute la vidéo."],
  ["Rellenar", "Fill", "Remplir"],
  ["Ajustar", "Fit", "Ajuster"],
  ["Fluidez de escenas", "Scene smoothness", "Fluidité des scènes"],
  ["Más FPS se ve más suave pero gasta más. 30 es el punto dulce.", "More FPS looks smoother but uses more. 30 is the sweet spot.", "Plus de FPS, c'est plus fluide mais plus gourmand. 30 est le bon compromis."],
  ["Lista automática", "Playlist", "Liste automatique"],
  ["Cambiar de fondo solo", "Change wallpaper automatically", "Changer de fond automatiquement"],
  ["Pasa al siguiente fondo cada cierto tiempo.", "Moves on to the next wallpaper every so often.", "Passe au fond suivant à intervalles réguliers."],
  ["Siguiente", "Next", "Suivant"],
  ["Cada", "Every", "Toutes les"],
  ["Orden aleatorio", "Shuffle", "Ordre aléatoire"],
  ["Solo favoritos", "Favorites only", "Favoris uniquement"],
  ["Usa solo los fondos marcados con corazón (mínimo 2).", "Uses only the wallpapers marked with a heart (at least 2).", "N'utilise que les fonds marqués d'un cœur (2 au minimum)."],
  ["Barra de tareas", "Taskbar", "Barre des tâches"],
  ["Estilo de la barra", "Taskbar style", "Style de la barre"],
  ["Oscura translúcida o del color de tu fondo (cambia sola cuando cambia el fondo). “Normal” deja Windows exactamente como estaba.", "Translucent dark or the colour of your wallpaper (it changes by itself when the wallpaper does). “Normal” leaves Windows exactly as it was.", "Sombre translucide ou de la couleur de votre fond (elle change toute seule avec le fond). « Normal » laisse Windows exactement comme avant."],
  ["Oscura", "Dark", "Sombre"],
  ["Color del fondo", "Wallpaper colour", "Couleur du fond"],
  ["Color actual del fondo", "Current wallpaper colour", "Couleur actuelle du fond"],
  ["Quillbeam lo saca de tu fondo y lo oscurece para que el texto se lea bien.", "Quillbeam takes it from your wallpaper and darkens it so text stays easy to read.", "Quillbeam la tire de votre fond et l'assombrit pour que le texte reste lisible."],
  ["Ocultar la barra automáticamente", "Automatically hide the taskbar", "Masquer automatiquement la barre"],
  ["Se configura en Windows: Comportamiento de la barra de tareas › Ocultar automáticamente.", "Set it in Windows: Taskbar behaviours › Automatically hide the taskbar.", "Se règle dans Windows : Comportements de la barre des tâches › Masquer automatiquement."],
  ["Abrir ajustes de Windows", "Open Windows settings", "Ouvrir les paramètres Windows"],
  ["Sistema", "System", "Système"],
  ["Idioma", "Language", "Langue"],
  ["Automático usa el idioma del sistema.", "Automatic uses the system language.", "Automatique utilise la langue du système."],
  ["Automático", "Automatic", "Automatique"],
  ["Iniciar con el ordenador", "Start with the computer", "Lancer avec l'ordinateur"],
  ["Quillbeam arranca escondida en la bandeja y pone tus fondos.", "Quillbeam starts hidden in the tray and puts your wallpapers on.", "Quillbeam démarre caché dans la zone de notification et applique vos fonds."],
  ["Actualizaciones", "Updates", "Mises à jour"],
  ["Quillbeam busca versiones nuevas sola al arrancar y cada 6 horas.", "Quillbeam looks for new versions by itself at start-up and every 6 hours.", "Quillbeam cherche tout seul les nouvelles versions au démarrage et toutes les 6 heures."],
  ["Buscar ahora", "Check now", "Vérifier maintenant"],
  ["Cerrar esta ventana no apaga los fondos: Quillbeam sigue en la bandeja del sistema, junto al reloj.", "Closing this window doesn't turn off the wallpapers: Quillbeam stays in the system tray, next to the clock.", "Fermer cette fenêtre n'éteint pas les fonds : Quillbeam reste dans la zone de notification, près de l'horloge."],
  ["Esc para cerrar", "Esc to close", "Échap pour fermer"],
  ["Cerrar", "Close", "Fermer"],
  ["Poner fondo", "Set wallpaper", "Appliquer le fond"],
  ["Suelta para añadir a la biblioteca", "Drop to add to the library", "Déposez pour ajouter à la bibliothèque"],
  // Main window, texts built by its scripts
  ["Video", "Video", "Vidéo"],
  ["Imagen", "Image", "Image"],
  ["En vivo", "Live", "En direct"],
  ["En pausa · tapado por ventanas", "Paused · covered by windows", "En pause · masqué par des fenêtres"],
  ["En pausa · pantalla completa", "Paused · full screen", "En pause · plein écran"],
  ["En pausa · con batería", "Paused · on battery", "En pause · sur batterie"],
  ["En pausa (manual)", "Paused (manual)", "En pause (manuelle)"],
  ["En pausa", "Paused", "En pause"],
  ["Principal", "Main", "Principal"],
  ["Pantalla {n}", "Display {n}", "Écran {n}"],
  ["En {n}", "On {n}", "Sur {n}"],
  ["Puesto", "Set", "Appliqué"],
  ["Poner en todas", "Set on all", "Appliquer partout"],
  ["Ver a pantalla completa", "View full screen", "Voir en plein écran"],
  ["Pasa el ratón para verlo en movimiento", "Hover to see it move", "Survolez pour le voir bouger"],
  ["Barra de Windows", "Windows taskbar", "Barre Windows"],
  ["Barra de Windows oculta", "Windows taskbar hidden", "Barre Windows masquée"],
  ["Barra de Windows visible", "Windows taskbar visible", "Barre Windows visible"],
  ["Mostrar u ocultar la barra de tareas de Windows", "Show or hide the Windows taskbar", "Afficher ou masquer la barre des tâches Windows"],
  ["Cerrar Quillbeam del todo (vuelven la barra y el fondo de Windows)", "Quit Quillbeam completely (the Windows taskbar and wallpaper come back)", "Quitter complètement Quillbeam (la barre et le fond de Windows reviennent)"],
  ["Mostrar / ocultar barra de Windows", "Show / hide Windows taskbar", "Afficher / masquer la barre Windows"],
  ["Salir de Quillbeam", "Quit Quillbeam", "Quitter Quillbeam"],
  ["Posición", "Position", "Position"],
  ["Abajo como en el Mac, o pegado a la izquierda o a la derecha de la pantalla.", "At the bottom like on the Mac, or against the left or right edge of the screen.", "En bas comme sur le Mac, ou collé à gauche ou à droite de l'écran."],
  ["Abajo", "Bottom", "En bas"],
  ["Izquierda", "Left", "Gauche"],
  ["Derecha", "Right", "Droite"],
  ["Fuerza del zoom", "Magnification", "Force du zoom"],
  ["Cuánto crecen los iconos al pasar el ratón.", "How much the icons grow when you hover.", "À quel point les icônes grossissent au survol."],
  ["Color del Dock", "Dock colour", "Couleur du Dock"],
  ["“Del fondo” toma el color de tu fondo animado.", "“Wallpaper” takes the colour of your live wallpaper.", "« Du fond » reprend la couleur de votre fond animé."],
  ["Cristal", "Glass", "Verre"],
  ["Oscuro", "Dark", "Sombre"],
  ["Claro", "Light", "Clair"],
  ["Del fondo", "Wallpaper", "Du fond"],
  ["Convertir con Quillbeam", "Convert with Quillbeam", "Convertir avec Quillbeam"],
  ["¿Salir de Quillbeam?", "Quit Quillbeam?", "Quitter Quillbeam ?"],
  ["Se apagan los fondos animados, la Isla, el Dock, la barra de menús y el buscador. Vuelven la barra y el fondo de Windows hasta que abras Quillbeam otra vez.", "The live wallpapers, the Island, the Dock, the menu bar and the search bar turn off. The Windows taskbar and wallpaper come back until you open Quillbeam again.", "Les fonds animés, l'Île, le Dock, la barre des menus et la recherche s'éteignent. La barre et le fond de Windows reviennent jusqu'à ce que vous rouvriez Quillbeam."],
  ["Convertir archivos", "Convert files", "Convertir des fichiers"],
  ["Arrastra una foto, un video, un audio o un documento encima de la Isla y elige el formato en la rueda. También vale soltarlo en el icono de Quillbeam del Dock, o elegirlo aquí.", "Drag a photo, a video, an audio file or a document onto the Island and pick the format on the wheel. You can also drop it on Quillbeam's icon in the Dock, or choose it here.", "Glissez une photo, une vidéo, un audio ou un document sur l'Île et choisissez le format sur la roue. Vous pouvez aussi le déposer sur l'icône de Quillbeam dans le Dock, ou le choisir ici."],
  ["Elegir archivos…", "Choose files…", "Choisir des fichiers…"],
  ["Guía de bienvenida", "Welcome guide", "Guide de bienvenue"],
  ["Ver la guía con Pemu", "Watch the guide with Pemu", "Voir le guide avec Pemu"],
  ["Aprender con Pemu", "Learn with Pemu", "Apprendre avec Pemu"],
  ["Mini-guías: Pemu te enseña a hacer una cosa concreta", "Mini-guides: Pemu shows you how to do one thing", "Mini-guides : Pemu te montre comment faire une chose précise"],
  ["Pemu te enseña en un minuto todo lo que puede hacer Quillbeam, o paso a paso una sola cosa (convertir un archivo, poner un fondo…).", "Pemu shows you everything Quillbeam can do in one minute, or one single thing step by step (convert a file, set a wallpaper…).", "Pemu te montre en une minute tout ce que sait faire Quillbeam, ou une seule chose pas à pas (convertir un fichier, appliquer un fond…)."],
  ["Buscar apps, archivos o en la web", "Search apps, files or the web", "Rechercher des apps, des fichiers ou sur le web"],
  ["Intro para copiar", "Enter to copy", "Entrée pour copier"],
  ["Buscar en la web", "Search the web", "Rechercher sur le web"],
  ["Archivos", "Files", "Fichiers"],
  ["Calculadora", "Calculator", "Calculatrice"],
  ["Web", "Web", "Web"],
  ["Maximizar", "Maximize", "Agrandir"],
  ["Restaurar", "Restore", "Restaurer"],
  ["Borrar", "Delete", "Supprimer"],
  ["Quitar de favoritos", "Remove from favorites", "Retirer des favoris"],
  ["Añadir a favoritos", "Add to favorites", "Ajouter aux favoris"],
  ["Incluido", "Included", "Inclus"],
  ["Poner en", "Set on", "Appliquer sur"],
  ["Todas", "All", "Tous"],
  ["Ahora en tu escritorio", "Now on your desktop", "En ce moment sur votre bureau"],
  ["Ver", "View", "Voir"],
  ["Quitar", "Remove", "Retirer"],
  ["Elige un fondo en la Biblioteca", "Pick a wallpaper in the Library", "Choisissez un fond dans la Bibliothèque"],
  ["Escritorio visible", "Desktop visible", "Bureau visible"],
  ["Reanudar", "Resume", "Reprendre"],
  ["{n} en el escritorio", "{n} on the desktop", "{n} sur le bureau"],
  ["No se ven: la pantalla principal no tiene fondo", "Not shown: the main display has no wallpaper", "Invisibles : l'écran principal n'a pas de fond"],
  ["“{name}” no se puede reproducir. Usa MP4 (H.264/H.265) o WebM.", "“{name}” can't be played. Use MP4 (H.264/H.265) or WebM.", "« {name} » ne peut pas être lu. Utilisez MP4 (H.264/H.265) ou WebM."],
  ["“{name}” añadido", "“{name}” added", "« {name} » ajouté"],
  ["{n} fondos añadidos", "{n} wallpapers added", "{n} fonds ajoutés"],
  ["¿Borrar “{name}” de la biblioteca? Se elimina la copia guardada en Quillbeam.", "Delete “{name}” from the library? The copy saved in Quillbeam is removed.", "Supprimer « {name} » de la bibliothèque ? La copie enregistrée dans Quillbeam est effacée."],
  ["Barra de tareas como antes", "Taskbar back to how it was", "Barre des tâches comme avant"],
  ["Barra de tareas actualizada", "Taskbar updated", "Barre des tâches mise à jour"],
  ["Todavía no hay apps ancladas.", "No pinned apps yet.", "Aucune app épinglée pour l'instant."],
  ["Quitar del Dock", "Remove from Dock", "Retirer du Dock"],
  ["No encontré esa app en el menú Inicio.", "I couldn't find that app in the Start menu.", "Je n'ai pas trouvé cette app dans le menu Démarrer."],
  ["{name} añadida al Dock", "{name} added to the Dock", "{name} ajoutée au Dock"],
  ["Se desactiva en cuanto enciendas el Dock", "It turns off as soon as you turn on the Dock", "Elle se désactive dès que vous activez le Dock"],
  ["{n} iconos del escritorio con estilo Mac", "{n} desktop icons now Mac-style", "{n} icônes du bureau façon Mac"],
  ["{n} iconos devueltos a como estaban", "{n} icons back to how they were", "{n} icônes remises comme avant"],
  ["Versión {v} · las actualizaciones llegan solas por la Microsoft Store.", "Version {v} · updates arrive by themselves through the Microsoft Store.", "Version {v} · les mises à jour arrivent toutes seules par le Microsoft Store."],
  ["Tienes la {cur}. <b>Hay una versión nueva: {new}</b>. Se descarga, se instala y Quillbeam se reinicia sola.", "You have {cur}. <b>A new version is available: {new}</b>. It downloads, installs and Quillbeam restarts by itself.", "Vous avez la {cur}. <b>Une nouvelle version est disponible : {new}</b>. Elle se télécharge, s'installe et Quillbeam redémarre tout seul."],
  ["Actualizar a {v}", "Update to {v}", "Mettre à jour vers {v}"],
  ["Versión {v} · comprobando si hay una nueva…", "Version {v} · checking for a new one…", "Version {v} · recherche d'une nouvelle version…"],
  ["Versión {v}. No pude comprobar ahora (¿sin internet?).", "Version {v}. I couldn't check right now (no internet?).", "Version {v}. Vérification impossible pour l'instant (pas d'internet ?)."],
  ["Versión {v} · estás al día. Quillbeam busca versiones nuevas sola.", "Version {v} · you're up to date. Quillbeam looks for new versions by itself.", "Version {v} · vous êtes à jour. Quillbeam cherche tout seul les nouvelles versions."],
  ["Descargando…", "Downloading…", "Téléchargement…"],
  ["Descargando… {p} %", "Downloading… {p} %", "Téléchargement… {p} %"],
  ["Buscando…", "Checking…", "Recherche…"],
  ["Ya tienes la última versión", "You already have the latest version", "Vous avez déjà la dernière version"],
  ["Enciende la Isla primero", "Turn on the Island first", "Activez d'abord l'Île"],
  ["Hola desde Quillbeam", "Hello from Quillbeam", "Bonjour de Quillbeam"],
  ["Así se ven los avisos en la Isla", "This is how alerts look in the Island", "Voici à quoi ressemblent les alertes dans l'Île"],
  ["No se pudo actualizar desde la app: descarga la versión nueva en https://quillbeam.app/descargar", "Couldn't update from the app: download the new version at https://quillbeam.app/descargar", "Impossible de mettre à jour depuis l'app : téléchargez la nouvelle version sur https://quillbeam.app/descargar"],
  // Desktop widgets, widget editor and the AI question
  ["Reloj", "Clock", "Horloge"],
  ["Calendario", "Calendar", "Calendrier"],
  ["El tiempo", "Weather", "Météo"],
  ["Batería", "Battery", "Batterie"],
  ["Notas", "Notes", "Notes"],
  ["Preguntar a una IA desde el buscador", "Ask an AI from the search bar", "Poser une question à une IA depuis la recherche"],
  ["En el buscador (Alt+Espacio), escribe tu pregunta y elige «Preguntar a la IA». Usa tu propia clave: Groq y Gemini tienen plan gratis. La clave se guarda solo en este PC.", "In the search bar (Alt+Space), type your question and choose “Ask the AI”. It uses your own key: Groq and Gemini have a free plan. The key is stored only on this PC.", "Dans la recherche (Alt+Espace), tapez votre question et choisissez « Demander à l'IA ». Elle utilise votre propre clé : Groq et Gemini ont une offre gratuite. La clé n'est enregistrée que sur ce PC."],
  ["Clave de la IA", "AI key", "Clé de l'IA"],
  ["Gratis con Gemini en 3 pasos: 1) pulsa «Conseguir clave gratis», 2) entra con tu cuenta de Google y crea una clave, 3) pégala aquí. No se comparte con nadie más.", "Free with Gemini in 3 steps: 1) press “Get a free key”, 2) sign in with your Google account and create a key, 3) paste it here. It isn't shared with anyone else.", "Gratuite avec Gemini en 3 étapes : 1) cliquez sur « Obtenir une clé gratuite », 2) connectez-vous avec votre compte Google et créez une clé, 3) collez-la ici. Elle n'est partagée avec personne d'autre."],
  ["Conseguir clave gratis", "Get a free key", "Obtenir une clé gratuite"],
  ["Groq (gratis)", "Groq (free)", "Groq (gratuit)"],
  ["Gemini (gratis)", "Gemini (free)", "Gemini (gratuit)"],
  ["Preguntar a la IA", "Ask the AI", "Demander à l'IA"],
  ["Pensando…", "Thinking…", "Réflexion…"],
  ["IA", "AI", "IA"],
  ["Falta la clave de la IA (gratis con Gemini): Quillbeam › Ajustes › Dock › Conseguir clave gratis", "AI key missing (free with Gemini): Quillbeam › Settings › Dock › Get a free key", "Clé IA manquante (gratuite avec Gemini) : Quillbeam › Réglages › Dock › Obtenir une clé gratuite"],
  ["La clave no vale o no tiene permiso", "The key is invalid or lacks permission", "La clé n'est pas valide ou n'a pas l'autorisation"],
  ["Demasiadas preguntas seguidas: espera un poco", "Too many questions in a row: wait a moment", "Trop de questions d'affilée : patientez un peu"],
  ["No pude preguntar: {why}", "Could not ask: {why}", "Impossible de poser la question : {why}"],
  ["el servicio rechazó la pregunta ({status})", "the service refused the question ({status})", "le service a refusé la question ({status})"],
  ["la IA no dio ninguna respuesta", "the AI gave no answer", "l'IA n'a donné aucune réponse"],
  ["el servicio de IA elegido no existe", "the chosen AI service doesn't exist", "le service d'IA choisi n'existe pas"],
  ["Hora mundial", "World clock", "Heure mondiale"],
  ["París", "Paris", "Paris"],
  ["Londres", "London", "Londres"],
  ["Nueva York", "New York", "New York"],
  ["Ciudad de México", "Mexico City", "Mexico"],
  ["Los Ángeles", "Los Angeles", "Los Angeles"],
  ["Bogotá", "Bogotá", "Bogota"],
  ["Tokio", "Tokyo", "Tokyo"],
  ["Shanghái", "Shanghai", "Shanghai"],
  ["Dubái", "Dubai", "Dubaï"],
  ["Sídney", "Sydney", "Sydney"],
  ["Despejado", "Clear", "Dégagé"],
  ["Casi despejado", "Mostly clear", "Plutôt dégagé"],
  ["Algo nublado", "Partly cloudy", "Partiellement nuageux"],
  ["Nublado", "Cloudy", "Nuageux"],
  ["Niebla", "Fog", "Brouillard"],
  ["Llovizna", "Drizzle", "Bruine"],
  ["Lluvia", "Rain", "Pluie"],
  ["Lluvia fuerte", "Heavy rain", "Forte pluie"],
  ["Nieve", "Snow", "Neige"],
  ["Mucha nieve", "Heavy snow", "Forte neige"],
  ["Chubascos", "Showers", "Averses"],
  ["Chubascos fuertes", "Heavy showers", "Fortes averses"],
  ["Tormenta", "Thunderstorm", "Orage"],
  ["L M X J V S D", "M T W T F S S", "L M M J V S D"],
  ["EL TIEMPO", "WEATHER", "MÉTÉO"],
  ["Escribe tu ciudad en Quillbeam › Escritorio", "Type your city in Quillbeam › Desktop", "Indiquez votre ville dans Quillbeam › Bureau"],
  ["Cargando…", "Loading…", "Chargement…"],
  ["Máx. {max}° · Mín. {min}°", "High {max}° · Low {min}°", "Max. {max}° · Min. {min}°"],
  ["BATERÍA", "BATTERY", "BATTERIE"],
  ["Este equipo no tiene batería", "This computer has no battery", "Cet ordinateur n'a pas de batterie"],
  ["Cargando", "Charging", "En charge"],
  ["MÚSICA", "MUSIC", "MUSIQUE"],
  ["Nada sonando", "Nothing playing", "Rien en lecture"],
  ["Pon música y aparece aquí", "Play some music and it shows up here", "Lancez de la musique et elle apparaît ici"],
  ["SONANDO", "PLAYING", "EN LECTURE"],
  ["EN PAUSA", "PAUSED", "EN PAUSE"],
  ["NOTAS", "NOTES", "NOTES"],
  ["Escribe aquí…", "Type here…", "Écrivez ici…"],
  ["Edita los widgets para escribir aquí.", "Edit the widgets to write here.", "Modifiez les widgets pour écrire ici."],
  ["HORA MUNDIAL", "WORLD CLOCK", "HEURE MONDIALE"],
  ["No encuentro esa ciudad", "Can't find that city", "Ville introuvable"],
  ["Sin conexión", "No connection", "Pas de connexion"],
  ["sin conexión", "no connection", "pas de connexion"],
  ["Básicos", "Basics", "Essentiels"],
  ["Arrastra para mover · S / M / L para el tamaño · − para quitar · con la cuadrícula se colocan solos, bien espaciados", "Drag to move · S / M / L for size · − to remove · with the grid they line up by themselves, nicely spaced", "Glissez pour déplacer · S / M / L pour la taille · − pour retirer · avec la grille, ils se placent tout seuls, bien espacés"],
  ["Añadir:", "Add:", "Ajouter :"],
  ["Cuadrícula: {v}", "Grid: {v}", "Grille : {v}"],
  ["Cuadrícula: sí", "Grid: on", "Grille : oui"],
  ["sí", "yes", "oui"],
  ["no", "no", "non"],
  ["Restablecer", "Reset", "Réinitialiser"],
  ["Listo", "Done", "Terminé"],
  ["Tus ajustes se guardan solo en este PC.", "Your settings stay on this PC only.", "Vos réglages restent uniquement sur ce PC."],
  ["Otros", "Others", "Autres"],
  // Island
  ["Ahora", "Now", "Maintenant"],
  ["Temporizador y ambiente", "Timer and ambience", "Minuteur et ambiance"],
  ["Atajos", "Shortcuts", "Raccourcis"],
  ["Pulsa", "Tap", "Touchez"],
  ["Convertir", "Convert", "Convertir"],
  ["y elige una foto, un video o un audio", "and choose a photo, video or audio file", "et choisissez une photo, une vidéo ou un son"],
  ["Anterior", "Previous", "Précédent"],
  ["Reproducir / pausar", "Play / pause", "Lecture / pause"],
  ["Pon música o un vídeo y aparece aquí", "Play music or a video and it shows up here", "Lancez de la musique ou une vidéo et elle apparaît ici"],
  ["Relajarse y concentrarse", "Relax and focus", "Détente et concentration"],
  ["Pasar al siguiente fondo", "Go to the next wallpaper", "Passer au fond suivant"],
  ["Fondo", "Wallpaper", "Fond"],
  ["Convertir una foto, un video o un audio", "Convert a photo, video or audio file", "Convertir une photo, une vidéo ou un son"],
  ["Cancelar", "Cancel", "Annuler"],
  ["Temporizador", "Timer", "Minuteur"],
  ["25 minutos", "25 minutes", "25 minutes"],
  ["Calma", "Calm", "Calme"],
  ["Mar", "Sea", "Mer"],
  ["Blanco", "White", "Blanc"],
  ["Marrón", "Brown", "Brun"],
  ["Suelta para convertir", "Drop to convert", "Déposez pour convertir"],
  ["Fotos, videos y audios", "Photos, videos and audio", "Photos, vidéos et sons"],
  ["Para videos y audios hace falta FFmpeg", "Videos and audio need FFmpeg", "Les vidéos et sons nécessitent FFmpeg"],
  ["Es gratis y de código abierto. Quillbeam no lo incluye para seguir pesando 1 MB.", "It's free and open source. Quillbeam doesn't include it so it stays at 1 MB.", "C'est gratuit et open source. Quillbeam ne l'inclut pas pour rester à 1 Mo."],
  ["Instalar FFmpeg", "Install FFmpeg", "Installer FFmpeg"],
  ["Convirtiendo…", "Converting…", "Conversion…"],
  ["{a} de {b} · ", "{a} of {b} · ", "{a} sur {b} · "],
  ["a {fmt}", "to {fmt}", "en {fmt}"],
  ["{n} archivos", "{n} files", "{n} fichiers"],
  ["¿A qué lo convierto?", "Convert to what?", "Convertir en quoi ?"],
  ["No puedo convertir esto", "I can't convert this", "Impossible de convertir ceci"],
  ["Prueba con una foto, un video o un audio", "Try a photo, video or audio file", "Essayez avec une photo, une vidéo ou un son"],
  ["No se pudo convertir", "Couldn't convert", "Conversion impossible"],
  ["{n} archivos listos", "{n} files ready", "{n} fichiers prêts"],
  ["{n} con error · ", "{n} with errors · ", "{n} en erreur · "],
  ["Toca para ver dónde está", "Tap to see where it is", "Touchez pour voir où il se trouve"],
  ["Error desconocido", "Unknown error", "Erreur inconnue"],
  ["Pomodoro terminado · toma 5 minutos", "Pomodoro done · take 5 minutes", "Pomodoro terminé · prenez 5 minutes"],
  ["Tu temporizador terminó", "Your timer is done", "Votre minuteur est terminé"],
  // Control centre: bar and menu
  ["Proyectar", "Cast", "Projeter"],
  ["Pantalla o tele", "Screen or TV", "Écran ou télé"],
  ["Notificaciones", "Notifications", "Notifications"],
  ["Ajustes rápidos de Windows", "Windows quick settings", "Paramètres rapides de Windows"],
  ["Pantalla", "Display", "Écran"],
  ["Ajustes de pantalla", "Display settings", "Paramètres d'affichage"],
  ["Sonido", "Sound", "Son"],
  ["Silenciar", "Mute", "Couper le son"],
  ["Salida de sonido", "Sound output", "Sortie audio"],
  ["Bloquear", "Lock", "Verrouiller"],
  ["Suspender", "Sleep", "Veille"],
  ["Reiniciar", "Restart", "Redémarrer"],
  ["Apagar", "Shut down", "Éteindre"],
  ["Ajustes…", "Settings…", "Réglages…"],
  ["Activado", "On", "Activé"],
  ["Desactivado", "Off", "Désactivé"],
  ["No disponible", "Not available", "Indisponible"],
  ["Batería {p} %", "Battery {p} %", "Batterie {p} %"],
  [" · cargando", " · charging", " · en charge"],
  // Dock glass icons, start panel, control centre panels, menu bar, dock
  ["Iconos de cristal", "Glass icons", "Icônes en verre"],
  ["Cada icono sobre una baldosa de cristal translúcido con brillo (Liquid Glass). Sustituye al estilo Mac.", "Each icon on a shiny translucent glass tile (Liquid Glass). Replaces the Mac style.", "Chaque icône sur une tuile de verre translucide et brillante (Liquid Glass). Remplace le style Mac."],
  ["Buscar en tus apps", "Search your apps", "Rechercher dans vos apps"],
  ["Todas las apps", "All apps", "Toutes les apps"],
  ["Resultados", "Results", "Résultats"],
  ["No encontré ninguna app con ese nombre.", "I couldn't find an app with that name.", "Aucune app ne porte ce nom."],
  ["Buscador", "Search", "Recherche"],
  ["Menú Inicio de Windows", "Windows Start menu", "Menu Démarrer de Windows"],
  ["Más ajustes de Wi-Fi de Windows", "More Windows Wi-Fi settings", "Plus de paramètres Wi-Fi de Windows"],
  ["Buscar redes", "Find networks", "Rechercher des réseaux"],
  ["Abrir Bluetooth de Windows", "Open Windows Bluetooth", "Ouvrir le Bluetooth de Windows"],
  ["Para conectar o quitar un dispositivo, Windows lo hace en su propia página de Bluetooth.", "To connect or remove a device, Windows does it on its own Bluetooth page.", "Pour connecter ou retirer un appareil, Windows le fait sur sa propre page Bluetooth."],
  ["Más ajustes de sonido de Windows", "More Windows sound settings", "Plus de paramètres audio de Windows"],
  ["Brillo", "Brightness", "Luminosité"],
  ["Esta pantalla no deja cambiar el brillo desde Windows (pasa con los monitores externos). Usa los botones del monitor.", "This display doesn't let Windows change its brightness (external monitors do this). Use the monitor's buttons.", "Cet écran ne permet pas à Windows de régler la luminosité (c'est le cas des moniteurs externes). Utilisez les boutons du moniteur."],
  ["Luz nocturna", "Night light", "Éclairage nocturne"],
  ["Proyectar a otra pantalla", "Project to another display", "Projeter sur un autre écran"],
  ["Más ajustes de pantalla de Windows", "More Windows display settings", "Plus de paramètres d'affichage de Windows"],
  ["Ahorro de batería", "Battery saver", "Économiseur de batterie"],
  ["Ahorro de batería de Windows", "Windows battery saver", "Économiseur de batterie de Windows"],
  ["Energía y suspensión", "Power and sleep", "Alimentation et mise en veille"],
  ["Notificaciones de Windows", "Windows notifications", "Notifications de Windows"],
  ["Ajustes de fecha y hora", "Date and time settings", "Paramètres de date et d'heure"],
  ["El Wi-Fi está apagado. Enciéndelo arriba a la derecha.", "Wi-Fi is off. Turn it on at the top right.", "Le Wi-Fi est désactivé. Activez-le en haut à droite."],
  ["Buscando redes…", "Looking for networks…", "Recherche de réseaux…"],
  ["No pude leer las redes: {e}", "Couldn't read the networks: {e}", "Impossible de lire les réseaux : {e}"],
  ["No veo redes cerca. Si Windows tiene la ubicación apagada, usa el botón de abajo.", "No networks nearby. If Windows has location turned off, use the button below.", "Aucun réseau à proximité. Si la localisation est désactivée dans Windows, utilisez le bouton ci-dessous."],
  ["Conectado", "Connected", "Connecté"],
  ["Guardada", "Saved", "Enregistré"],
  ["Con clave", "Secured", "Sécurisé"],
  ["Abierta", "Open", "Ouvert"],
  ["Clave de la red", "Network password", "Mot de passe du réseau"],
  ["Conectar", "Connect", "Se connecter"],
  ["Conectando…", "Connecting…", "Connexion…"],
  ["El Bluetooth está apagado.", "Bluetooth is off.", "Le Bluetooth est désactivé."],
  ["Este equipo no tiene Bluetooth.", "This computer doesn't have Bluetooth.", "Cet ordinateur n'a pas de Bluetooth."],
  ["Buscando dispositivos…", "Looking for devices…", "Recherche d'appareils…"],
  ["Emparejado", "Paired", "Associé"],
  ["No hay dispositivos emparejados.", "No paired devices.", "Aucun appareil associé."],
  ["No pude leer los dispositivos: {e}", "Couldn't read the devices: {e}", "Impossible de lire les appareils : {e}"],
  ["No hay salidas de sonido.", "No sound outputs.", "Aucune sortie audio."],
  ["Este equipo no tiene batería.", "This computer doesn't have a battery.", "Cet ordinateur n'a pas de batterie."],
  ["Cargada y enchufada.", "Fully charged and plugged in.", "Chargée et branchée."],
  ["Enchufado, cargando.", "Plugged in, charging.", "Branché, en charge."],
  ["Quedan unas {h} h {m} min con la batería.", "About {h} h {m} min left on battery.", "Environ {h} h {m} min restantes sur batterie."],
  ["Con batería. Windows aún calcula cuánto queda.", "On battery. Windows is still working out how long is left.", "Sur batterie. Windows calcule encore l'autonomie restante."],
  ["¿Seguro?", "Sure?", "Vous êtes sûr ?"],
  ["Explorador", "File Explorer", "Explorateur"],
  ["Archivo", "File", "Fichier"],
  ["Edición", "Edit", "Édition"],
  ["Ver@menu", "View", "Présentation"],
  ["Ir", "Go", "Aller"],
  ["Ventana", "Window", "Fenêtre"],
  ["Ayuda", "Help", "Aide"],
  ["Acerca de este equipo", "About This PC", "À propos de ce PC"],
  ["Ajustes del sistema…", "System Settings…", "Réglages Système…"],
  ["Forzar salida…", "Force Quit…", "Forcer à quitter…"],
  ["Administrador de tareas", "Task Manager", "Gestionnaire des tâches"],
  ["Reiniciar…", "Restart…", "Redémarrer…"],
  ["Apagar…", "Shut Down…", "Éteindre…"],
  ["Bloquear pantalla", "Lock Screen", "Verrouiller l'écran"],
  ["Ajustes de Quillbeam…", "Quillbeam Settings…", "Réglages de Quillbeam…"],
  ["Ocultar {n}", "Hide {n}", "Masquer {n}"],
  ["Salir de {n}", "Quit {n}", "Quitter {n}"],
  ["Forzar salida de {n}", "Force Quit {n}", "Forcer {n} à quitter"],
  ["Nueva ventana", "New Window", "Nouvelle fenêtre"],
  ["Nueva pestaña", "New Tab", "Nouvel onglet"],
  ["Abrir…", "Open…", "Ouvrir…"],
  ["Guardar", "Save", "Enregistrer"],
  ["Guardar como…", "Save As…", "Enregistrer sous…"],
  ["Imprimir…", "Print…", "Imprimer…"],
  ["Cerrar pestaña", "Close Tab", "Fermer l'onglet"],
  ["Cerrar ventana", "Close Window", "Fermer la fenêtre"],
  ["Deshacer", "Undo", "Annuler"],
  ["Rehacer", "Redo", "Rétablir"],
  ["Cortar", "Cut", "Couper"],
  ["Copiar", "Copy", "Copier"],
  ["Pegar", "Paste", "Coller"],
  ["Seleccionar todo", "Select All", "Tout sélectionner"],
  ["Buscar…", "Find…", "Rechercher…"],
  ["Pantalla completa", "Full Screen", "Plein écran"],
  ["Acercar", "Zoom In", "Zoom avant"],
  ["Alejar", "Zoom Out", "Zoom arrière"],
  ["Tamaño real", "Actual Size", "Taille réelle"],
  ["Recargar", "Reload", "Actualiser"],
  ["Documentos", "Documents", "Documents"],
  ["Descargas", "Downloads", "Téléchargements"],
  ["Imágenes@carpeta", "Pictures", "Images"],
  ["Vídeos", "Videos", "Vidéos"],
  ["Aplicaciones", "Applications", "Applications"],
  ["Este equipo", "This PC", "Ce PC"],
  ["Papelera", "Recycle Bin", "Corbeille"],
  ["Minimizar", "Minimize", "Réduire"],
  ["Ayuda de {n}", "{n} Help", "Aide de {n}"],
  ["Ctrl+Mayús+S", "Ctrl+Shift+S", "Ctrl+Maj+S"],
  ["Forzar salida de una app", "Force quit an app", "Forcer une app à quitter"],
  ["Si una app no responde, ciérrala aquí. Lo que no hayas guardado se pierde.", "If an app isn't responding, close it here. Anything unsaved will be lost.", "Si une app ne répond pas, fermez-la ici. Ce qui n'a pas été enregistré sera perdu."],
  ["Forzar salida", "Force Quit", "Forcer à quitter"],
  ["No hay apps abiertas.", "No open apps.", "Aucune app ouverte."],
  ["¿Seguro? Pulsa otra vez", "Sure? Click again", "Vous êtes sûr ? Appuyez encore"],
  ["Abrir", "Open", "Ouvrir"],
  ["Mostrar en el Explorador", "Show in Explorer", "Afficher dans l'Explorateur"],
  ["Salir", "Quit", "Quitter"],
  ["Activar ocultación automática", "Turn on auto-hide", "Activer le masquage automatique"],
  ["Desactivar ocultación automática", "Turn off auto-hide", "Désactiver le masquage automatique"],
  ["Ajustes del Dock…", "Dock Settings…", "Réglages du Dock…"],
  ["Abrir con {name}", "Open with {name}", "Ouvrir avec {name}"],
  ["Suelta para añadir al Dock", "Drop to add to the Dock", "Déposez pour ajouter au Dock"],
  // The macOS-style view and the settings shown with it
  ["Mac", "Mac", "Mac"],
  ["Cosas pensadas para tu MacBook: la Isla en el notch, atajos rápidos y que todo esté bien instalado.", "Things made for your MacBook: the Island in the notch, quick shortcuts and making sure everything is properly installed.", "Des choses pensées pour votre MacBook : l'Île dans l'encoche, des raccourcis rapides et une installation en ordre."],
  ["Atajos rápidos", "Quick shortcuts", "Raccourcis rapides"],
  ["Mantener el Mac despierto", "Keep the Mac awake", "Garder le Mac éveillé"],
  ["La pantalla no se apaga ni el Mac se duerme mientras esté encendido (como Amphetamine). Se apaga solo al cerrar Quillbeam.", "The screen doesn't turn off and the Mac doesn't sleep while this is on (like Amphetamine). It turns off by itself when you quit Quillbeam.", "L'écran ne s'éteint pas et le Mac ne se met pas en veille tant que c'est activé (comme Amphetamine). Se désactive tout seul en quittant Quillbeam."],
  ["Modo oscuro", "Dark mode", "Mode sombre"],
  ["Cambia el aspecto de todo el Mac. La primera vez macOS pide permiso (Automatización).", "Changes the look of the whole Mac. The first time, macOS asks for permission (Automation).", "Change l'apparence de tout le Mac. La première fois, macOS demande l'autorisation (Automatisation)."],
  ["Iconos del escritorio", "Desktop icons", "Icônes du bureau"],
  ["Escóndelos para una pantalla limpia al grabar o compartir.", "Hide them for a clean screen when recording or sharing.", "Masquez-les pour un écran net quand vous enregistrez ou partagez."],
  ["Archivos ocultos en el Finder", "Hidden files in Finder", "Fichiers cachés dans le Finder"],
  ["Muestra los archivos que empiezan por punto.", "Shows files whose names start with a dot.", "Affiche les fichiers dont le nom commence par un point."],
  ["Volumen", "Volume", "Volume"],
  ["Apagar pantalla y protector", "Display off and screen saver", "Éteindre l'écran et économiseur"],
  ["Para cuando te levantas un momento.", "For when you step away for a moment.", "Pour quand vous vous absentez un instant."],
  ["Apagar pantalla", "Turn display off", "Éteindre l'écran"],
  ["Protector", "Screen saver", "Économiseur"],
  ["La Isla en el notch", "The Island in the notch", "L'Île dans l'encoche"],
  ["Esconder la Isla en pantalla completa", "Hide the Island in full screen", "Masquer l'Île en plein écran"],
  ["Apagado = la Isla siempre está visible, también con una app a pantalla completa.", "Off = the Island is always visible, even with an app in full screen.", "Désactivé = l'Île est toujours visible, même avec une app en plein écran."],
  ["Portapapeles", "Clipboard", "Presse-papiers"],
  ["Historial del portapapeles", "Clipboard history", "Historique du presse-papiers"],
  ["Guarda lo último que copias para volver a pegarlo. Solo vive en la memoria: se borra al cerrar Quillbeam y está apagado por defecto.", "Keeps the last things you copied so you can paste them again. It only lives in memory: it's cleared when you quit Quillbeam and it's off by default.", "Garde vos derniers copiés pour les recoller. Il ne vit qu'en mémoire : il s'efface en quittant Quillbeam et il est désactivé par défaut."],
  ["Permisos", "Permissions", "Autorisations"],
  ["Automatización", "Automation", "Automatisation"],
  ["Hace falta para el modo oscuro y para controlar Spotify o Música si el sistema no deja leer la canción.", "Needed for dark mode and to control Spotify or Music if the system won't let the song be read.", "Nécessaire pour le mode sombre et pour piloter Spotify ou Musique si le système ne laisse pas lire la chanson."],
  ["Abrir ajustes", "Open settings", "Ouvrir les réglages"],
  ["Abrir al iniciar sesión", "Open at login", "Ouvrir à l'ouverture de session"],
  ["Para que la Isla esté siempre. También se puede en Ajustes › General › Items de inicio.", "So the Island is always there. You can also do it in Settings › General › Login Items.", "Pour que l'Île soit toujours là. C'est aussi possible dans Réglages › Général › Ouverture."],
  ["Si quieres que Quillbeam avise también fuera de la Isla.", "If you want Quillbeam to alert you outside the Island too.", "Si vous voulez que Quillbeam vous prévienne aussi en dehors de l'Île."],
  ["Funciona: leo lo que suena en todo el Mac", "Working: I can read what's playing across the Mac", "Ça marche : je lis ce qui joue sur tout le Mac"],
  ["Arrancando…", "Starting…", "Démarrage…"],
  ["Modo básico: solo Spotify y Música (el sistema no dejó leer más)", "Basic mode: only Spotify and Music (the system wouldn't allow more)", "Mode simple : Spotify et Musique seulement (le système n'a pas permis plus)"],
  ["Apagado", "Off", "Désactivé"],
  ["Tu Mac", "Your Mac", "Votre Mac"],
  ["Sí ({w} × {h})", "Yes ({w} × {h})", "Oui ({w} × {h})"],
  ["No tiene", "None", "Aucune"],
  ["Música del sistema", "System music", "Musique du système"],
  ["Instalación", "Installation", "Installation"],
  ["En Aplicaciones", "In Applications", "Dans Applications"],
  ["No está en Aplicaciones", "Not in Applications", "Pas dans Applications"],
  ["Mover a Aplicaciones", "Move to Applications", "Déplacer vers Applications"],
  ["Silenciado", "Muted", "Son coupé"],
  ["Clic para copiar otra vez", "Click to copy again", "Cliquez pour copier à nouveau"],
  ["Borrar historial", "Clear history", "Effacer l'historique"],
  ["Aún no has copiado nada", "You haven't copied anything yet", "Vous n'avez encore rien copié"],
  ["Solo se envía el nombre de la ciudad a un servicio gratuito (Open-Meteo). Sin cuenta ni claves.", "Only the city name is sent to a free service (Open-Meteo). No account or keys.", "Seul le nom de la ville est envoyé à un service gratuit (Open-Meteo). Sans compte ni clé."],
  ["Hora", "Time", "Heure"],
  ["Fecha", "Date", "Date"],
  ["Tiempo", "Weather", "Météo"],
  ["Silenciar los avisos del Mac", "Silence the Mac's alerts", "Couper les alertes du Mac"],
  ["Para no ver el aviso doble: mientras «Verlas en la Isla» esté activo, Quillbeam activa «No molestar» solo y lo quita al apagarlo o al cerrar. Usa dos atajos que se crean con un clic.", "So you don't see every alert twice: while “Show them in the Island” is on, Quillbeam turns on “Do Not Disturb” by itself and turns it off when you switch this off or quit. It uses two shortcuts created in one click.", "Pour ne pas voir l'alerte en double : tant que « Les voir dans l'Île » est activé, Quillbeam active « Ne pas déranger » tout seul et le retire quand vous le désactivez ou quittez. Il utilise deux raccourcis créés en un clic."],
  ["Atajos de silencio", "Silence shortcuts", "Raccourcis de silence"],
  ["Crear atajos", "Create shortcuts", "Créer les raccourcis"],
  ["Listos: se usan solos", "Ready: they're used automatically", "Prêts : ils s'utilisent tout seuls"],
  ["Aún no creados: pulsa «Crear atajos» y en cada ventana elige «Añadir atajo»", "Not created yet: press “Create shortcuts” and choose “Add Shortcut” in each window", "Pas encore créés : cliquez sur « Créer les raccourcis » et choisissez « Ajouter le raccourci » dans chaque fenêtre"],
  ["Falta el permiso «Acceso total al disco». Si ya lo diste y sigue igual: en esa lista quita Quillbeam (con el −), vuelve a añadirlo y reinicia Quillbeam. macOS olvida el permiso cuando la app se recompila.", "The “Full Disk Access” permission is missing. If you already gave it and nothing changed: remove Quillbeam from that list (with −), add it again and restart Quillbeam. macOS forgets the permission when the app is rebuilt.", "L'autorisation « Accès complet au disque » manque. Si vous l'avez déjà donnée et rien ne change : retirez Quillbeam de cette liste (avec −), ajoutez-le à nouveau et redémarrez Quillbeam. macOS oublie l'autorisation quand l'app est recompilée."],
  ["Notificaciones de otras apps", "Notifications from other apps", "Notifications des autres apps"],
  ["Verlas en la Isla", "Show them in the Island", "Les voir dans l'Île"],
  ["Los avisos de WhatsApp, Mensajes, Mail… salen en la Isla con animación. Está apagado por defecto: es opcional y se puede quitar cuando quieras.", "Alerts from WhatsApp, Messages, Mail… appear in the Island with an animation. It's off by default: it's optional and you can turn it off whenever you like.", "Les alertes de WhatsApp, Messages, Mail… s'affichent dans l'Île avec une animation. C'est désactivé par défaut : facultatif, vous pouvez l'enlever quand vous voulez."],
  ["Estado", "Status", "État"],
  ["Dar permiso", "Grant permission", "Donner l'autorisation"],
  ["Sobre el permiso", "About the permission", "À propos de l'autorisation"],
  ["macOS exige «Acceso total al disco» para leer los avisos. Quillbeam solo lee la lista de avisos, en tu Mac, sin enviar nada a internet. Si no lo quieres, no lo des y deja esto apagado.", "macOS requires “Full Disk Access” to read alerts. Quillbeam only reads the alert list, on your Mac, without sending anything to the internet. If you don't want that, don't grant it and leave this off.", "macOS exige « Accès complet au disque » pour lire les alertes. Quillbeam ne lit que la liste des alertes, sur votre Mac, sans rien envoyer sur internet. Si vous n'en voulez pas, ne la donnez pas et laissez ceci désactivé."],
  ["Funciona: las verás en la Isla", "Working: you will see them in the Island", "Ça marche : vous les verrez dans l'Île"],
  ["Falta el permiso «Acceso total al disco»", "The “Full Disk Access” permission is missing", "L'autorisation « Accès complet au disque » manque"],
  ["No encuentro la lista de avisos de tu Mac", "I cannot find your Mac alert list", "Impossible de trouver la liste des alertes de votre Mac"],
  ["No encuentro la lista de avisos de tu PC", "I cannot find your PC alert list", "Impossible de trouver la liste des alertes de votre PC"],
  ["Silenciar el aviso de Windows", "Silence the Windows banner", "Couper la bannière de Windows"],
  ["Para que solo salga el de la Isla, Quillbeam apaga el cartel emergente de las otras apps. Los avisos siguen llegando al Centro de notificaciones. Al apagar esto, cerrar Quillbeam o desinstalarlo, todo vuelve a como estaba.", "So only the Island's alert shows, Quillbeam turns off the pop-up banner of the other apps. Alerts still reach the Notification Centre. When you turn this off, quit Quillbeam or uninstall it, everything goes back to how it was.", "Pour que seule l'alerte de l'Île s'affiche, Quillbeam désactive la bannière des autres apps. Les alertes arrivent toujours dans le Centre de notifications. En désactivant ceci, en quittant Quillbeam ou en le désinstallant, tout redevient comme avant."],
  ["Sobre la privacidad", "About privacy", "À propos de la confidentialité"],
  ["Quillbeam solo lee la lista de avisos de tu PC, sin enviar nada a internet. No hace falta ningún permiso. Si no lo quieres, deja esto apagado.", "Quillbeam only reads your PC's alert list, without sending anything to the internet. No permission is needed. If you don't want it, leave this off.", "Quillbeam ne lit que la liste des alertes de votre PC, sans rien envoyer sur internet. Aucune autorisation n'est nécessaire. Si vous n'en voulez pas, laissez ceci désactivé."],
  ["Qué enseña la Isla a los lados", "What the Island shows on its sides", "Ce que l'Île affiche sur ses côtés"],
  ["Datos a los lados", "Side info", "Infos sur les côtés"],
  ["Enseña la hora, la batería, el tiempo o un botón a los lados de la Isla, y avisa con una animación al conectar auriculares o el cargador.", "Shows the time, battery, weather or a button on the sides of the Island, and plays an animation when you connect headphones or the charger.", "Affiche l'heure, la batterie, la météo ou un bouton sur les côtés de l'Île, et vous prévient par une animation quand vous branchez des écouteurs ou le chargeur."],
  ["Lado izquierdo", "Left side", "Côté gauche"],
  ["Elige qué se ve siempre a la izquierda.", "Choose what always shows on the left.", "Choisissez ce qui s'affiche toujours à gauche."],
  ["Lado derecho", "Right side", "Côté droit"],
  ["Igual que el izquierdo.", "Same as the left one.", "Comme le gauche."],
  ["Botón rápido", "Quick button", "Bouton rapide"],
  ["Botón rápido: tu atajo", "Quick button: your shortcut", "Bouton rapide : votre raccourci"],
  ["Botón rápido: programa o enlace", "Quick button: program or link", "Bouton rapide : programme ou lien"],
  ["Si pones «Botón rápido» en un lado, aparece un rayo que lo ejecuta con un clic.", "If you put “Quick button” on one side, a lightning bolt appears that runs it in one click.", "Si vous mettez « Bouton rapide » sur un côté, un éclair apparaît et le lance en un clic."],
  ["Elige uno de tus atajos de la app Atajos del Mac (por ejemplo, activar No molestar). Saldrá un rayo en la Isla que lo ejecuta con un clic.", "Pick one of your shortcuts from the Mac's Shortcuts app (for example, turning on Do Not Disturb). A lightning bolt appears in the Island that runs it in one click.", "Choisissez un de vos raccourcis de l'app Raccourcis du Mac (par exemple, activer Ne pas déranger). Un éclair apparaîtra dans l'Île pour le lancer en un clic."],
  ["(ninguno)", "(none)", "(aucun)"],
  ["No tienes atajos: créalos en la app Atajos", "You have no shortcuts: create them in the Shortcuts app", "Vous n'avez aucun raccourci : créez-les dans l'app Raccourcis"],
  ["Ejecutar tu atajo", "Run your shortcut", "Exécuter votre raccourci"],
  ["Probar el aviso de auriculares", "Test the headphones alert", "Tester l'alerte des écouteurs"],
  ["Así se ve cuando conectas unos auriculares: giran en 3D y enseñan la batería.", "This is what it looks like when you connect headphones: they spin in 3D and show their battery.", "Voici ce qui s'affiche quand vous branchez des écouteurs : ils tournent en 3D et montrent leur batterie."],
  ["Nada", "Nothing", "Rien"],
  ["Calidad de los fondos de video", "Video wallpaper quality", "Qualité des fonds vidéo"],
  ["Los videos 4K pesan mucho y pueden ir a tirones. Al añadir un video, Quillbeam crea una copia más ligera (límite 60 fps) con esta resolución. “Automática” usa 1440p en la pantalla del portátil y 4K en una pantalla grande. Tu archivo original no se toca.", "4K videos are heavy and can stutter. When you add a video, Quillbeam makes a lighter copy (60 fps at most) at this resolution. “Automatic” uses 1440p on a laptop screen and 4K on a large display. Your original file is never touched.", "Les vidéos 4K sont lourdes et peuvent saccader. Quand vous ajoutez une vidéo, Quillbeam en crée une copie plus légère (60 fps maximum) à cette résolution. « Automatique » utilise 1440p sur l'écran d'un portable et 4K sur un grand écran. Votre fichier d'origine n'est pas modifié."],
  ["Original", "Original", "Original"],
  ["Optimizar mis videos", "Optimize my videos", "Optimiser mes vidéos"],
  ["Aligera ahora los videos que ya añadiste (necesita FFmpeg, gratis; en Mac, si no lo tienes, usa 1080p con las herramientas de macOS).", "Lightens the videos you already added, now (needs FFmpeg, which is free; on a Mac without it, it uses 1080p with the macOS tools).", "Allège dès maintenant les vidéos déjà ajoutées (nécessite FFmpeg, gratuit ; sur Mac, sans lui, utilise 1080p avec les outils de macOS)."],
  ["Optimizar", "Optimize", "Optimiser"],
  ["No tienes videos propios todavía", "You don't have any videos of your own yet", "Vous n'avez pas encore de vidéos à vous"],
  ["Escribe un programa, una carpeta o un enlace web (por ejemplo, https://example.com). Saldrá un rayo en la Isla que lo abre con un clic.", "Type a program, a folder or a web link (for example, https://example.com). A lightning bolt appears in the Island that opens it in one click.", "Saisissez un programme, un dossier ou un lien web (par exemple, https://example.com). Un éclair apparaîtra dans l'Île pour l'ouvrir en un clic."],
];

const dict = new Map();
for (const [es, en, fr] of ENTRIES) dict.set(es, [en, fr]);

const STORE_KEY = 'quillbeam-lang';
const CODES = ['es', 'en', 'fr'];
const LOCALES = { es: 'es-ES', en: 'en-GB', fr: 'fr-FR' };
const ATTRS = ['title', 'placeholder', 'aria-label'];
const SKIP = new Set(['SCRIPT', 'STYLE', 'SVG', 'svg']);

function normalise(value) {
  const v = String(value == null ? '' : value).toLowerCase();
  if (v.startsWith('es')) return 'es';
  if (v.startsWith('fr')) return 'fr';
  return 'en';
}
const settle = (value) => (CODES.includes(value) ? value : normalise(value));

function readStored() {
  try { return localStorage.getItem(STORE_KEY); } catch (e) { return null; }
}
function store(code) {
  try { localStorage.setItem(STORE_KEY, code); } catch (e) { /* kept in memory only */ }
}

const stored = readStored();
let lang = CODES.includes(stored) ? stored : normalise(navigator.language);

function tr(text, values) {
  let out = String(text);
  if (lang !== 'es') {
    const e = dict.get(out);
    if (e) out = e[lang === 'en' ? 0 : 1];
  } else if (dict.has(out)) {
    const at = out.indexOf('@');
    if (at > 0) out = out.slice(0, at);
  }
  if (values) {
    out = out.replace(/\{([A-Za-z0-9_]+)\}/g, (m, name) =>
      Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : m);
  }
  return out;
}

// The Spanish source of every node and attribute already translated, so that any number of
// switches always translates from the Spanish.
const textSources = new WeakMap();
const attrSources = new WeakMap();

function translatedFrom(source) {
  const key = source.trim();
  const at = source.indexOf(key);
  return source.slice(0, at) + tr(key) + source.slice(at + key.length);
}

function insideSkipped(node, root) {
  for (let el = node.parentNode; el && el !== root.parentNode; el = el.parentNode) {
    if (el.nodeType === 1 && SKIP.has(el.tagName)) return true;
  }
  return false;
}

function apply(root) {
  const top = root || document.body;
  if (!top) return;
  document.documentElement.setAttribute('lang', lang);
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (insideSkipped(n, top) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    let source = textSources.get(n);
    if (source === undefined) {
      if (!dict.has(n.data.trim())) continue;
      source = n.data;
      textSources.set(n, source);
    }
    const next = translatedFrom(source);
    if (n.data !== next) n.data = next;
  }
  const els = top.querySelectorAll ? [top, ...top.querySelectorAll('[title],[placeholder],[aria-label]')] : [];
  for (const el of els) {
    if (!el.hasAttribute || !ATTRS.some((a) => el.hasAttribute(a))) continue;
    let sources = attrSources.get(el);
    if (sources === undefined) {
      sources = {};
      for (const a of ATTRS) {
        const v = el.getAttribute(a);
        if (v !== null && dict.has(v.trim())) sources[a] = v;
      }
      attrSources.set(el, sources);
    }
    for (const a of Object.keys(sources)) {
      const next = translatedFrom(sources[a]);
      if (el.getAttribute(a) !== next) el.setAttribute(a, next);
    }
  }
}

// Adds a page's own texts, rows of the same [Spanish, English, French] shape as ENTRIES.
function extend(rows) {
  for (const row of rows || []) {
    if (Array.isArray(row) && row.length === 3 && row.every((t) => typeof t === 'string')) dict.set(row[0], [row[1], row[2]]);
  }
}

function locale() {
  const own = navigator.language;
  if (own && String(own).toLowerCase().startsWith(lang)) return own;
  return LOCALES[lang];
}

function switchTo(value) {
  const code = settle(value);
  store(code);
  if (code === lang) return;
  lang = code;
  if (typeof I18N.onchange === 'function') {
    apply();
    try { I18N.onchange(code); } catch (e) { console.error(e); }
  } else if (readStored() === code) {
    location.reload();
  } else {
    // Without a working store a reload would start in the old language again: translate in place.
    apply();
  }
}

export const I18N = {
  tr,
  apply,
  extend,
  locale,
  get lang() { return lang; },
  onchange: null,
};
export { tr };
// Pages import it; the page tests and the console reach it here.
Object.defineProperty(window, 'I18N', { value: I18N, writable: false, configurable: false });

const shell = window.__SHELL__;
if (shell && shell.core && shell.event) {
  // Listening is asked for first: a change made between the two calls then still reaches the page,
  // and the language read after it is never older than a change heard before it.
  shell.event.listen('tovask:lang', (e) => switchTo(e.payload)).catch(() => {});
  shell.core.invoke('get_lang', {}).then(switchTo, () => {});
}
