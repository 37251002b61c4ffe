// A video the web view cannot play, kept in the library from before Quillbeam looked at codecs:
// the person sets it as the wallpaper in the main window, the wallpaper page in Chromium fails to
// play it, and the main window says so in the person's language; then the playable copy made for
// it replaces it on the desktop and plays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDir, until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

const shots = path.join(buildDir, 'tests/pages/screenshots');
let d, main;

// One second of the test picture, in a codec Chromium does not play.
const videos = [
  { id: 'wprores00000000000001', name: 'Estudio', file: 'estudio.mov', codec: ['-c:v', 'prores_ks'] },
  { id: 'wmpeg400000000000002', name: 'Movil viejo', file: 'movil.mp4', codec: ['-c:v', 'mpeg4'] },
  { id: 'wprores00000000000003', name: 'Taller', file: 'taller.mov', codec: ['-c:v', 'prores_ks'] },
];

before(async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
  const appData = path.join(root, 'Users/alex/AppData/Roaming/com.corvantix.tovask');
  const folder = path.join(appData, 'library');
  mkdirSync(path.join(folder, 'thumbs'), { recursive: true });
  const library = videos.map((v) => {
    const src = path.join(folder, v.id + path.extname(v.file));
    execFileSync('ffmpeg', ['-nostdin', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
      'testsrc2=size=320x240:rate=10:duration=1', ...v.codec, src]);
    return { id: v.id, name: v.name, kind: 'video', src, thumb: null, builtin: false, added: 1700000000, accent: null, size: statSync(src).size };
  });
  writeFileSync(path.join(appData, 'library.json'), JSON.stringify(library));
  d = await startDesktop({ root });
  main = await d.frameOf('main');
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  // Every toast the main window shows, kept as it appears.
  await main.evaluate(() => {
    window.__toasts = [];
    new MutationObserver((list) => {
      for (const m of list) for (const n of m.addedNodes) if (n.classList?.contains('toast')) window.__toasts.push(n.textContent);
    }).observe(document.getElementById('toasts'), { childList: true });
  });
  mkdirSync(shots, { recursive: true });
});

after(async () => { await d?.stop(); });

const press = (sel) => main.locator(sel).click();
const wallFrame = () => d.view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/wall.html'); } catch (e) { return false; } });
const wallVideo = () => wallFrame()?.evaluate(() => {
  const v = document.querySelector('#stage video');
  return v ? { src: v.src, error: v.error ? v.error.code : 0, playing: !v.paused, time: v.currentTime } : null;
});
const toasts = () => main.evaluate(() => window.__toasts);

test('the main window tells in the person\'s language that the wallpaper cannot play, and the copy then plays', async () => {
  const cases = [
    ['en', videos[0], '“Estudio”: this video can\'t play as a wallpaper, so a playable copy is being made'],
    ['es', videos[1], '“Movil viejo”: este video no se puede reproducir como fondo, así que se está creando una copia reproducible'],
    ['fr', videos[2], '« Taller » : cette vidéo ne peut pas être lue en fond d\'écran, une copie lisible est donc en cours de création'],
  ];
  for (const [lang, video, told] of cases) {
    await press('.nav-btn[data-view="settings"]');
    await press(`#seg-lang button[data-v="${lang}"]`);
    await until(async () => (await d.invokeMain('get_lang', {})) === lang, 'the language ' + lang);
    await press('.nav-btn[data-view="library"]');
    await press(`.card[data-id="${video.id}"]`);
    const failed = await until(async () => {
      const v = await wallVideo();
      return v && v.src.endsWith(video.id + path.extname(video.file)) && v.error && v;
    }, 'Chromium to fail to play ' + video.file);
    assert.equal(failed.error, 4, 'MEDIA_ERR_SRC_NOT_SUPPORTED');
    await until(async () => (await toasts()).includes(told), `the toast in ${lang}: ${told}`);
    await d.view.screenshot({ path: path.join(shots, `wall_unplayable_${lang}.png`) });
  }
  assert.equal((await toasts()).filter((t) => cases.some(([, , told]) => t === told)).length, 3, 'each said once');

  // The last one stays on the screen: its playable copy takes its place there and plays.
  const playing = await until(async () => {
    const v = await wallVideo();
    return v && v.src.includes('.opt.mp4') && v.playing && v.time > 0 && v;
  }, 'the playable copy to play', 60000);
  assert.equal(playing.error, 0);
  await until(async () => (await toasts()).some((t) => t.startsWith('« Taller » optimisée : maintenant 240p')), 'the copy\'s toast');
});
