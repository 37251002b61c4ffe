// The island's converter on the test host with the conversion commands answered in the page, on a
// paused clock: the ring's numbers over a run of two files, the result alert, what is ignored
// while a run goes, the idle close, the FFmpeg note and a run that cannot start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startIsla, openIsla, emit, state, callsOf, shown, run, done } from './isla_harness.mjs';

let stop;
before(async () => { stop = await startIsla(); });
after(async () => { await stop?.(); });

const VIDEO = {
  kind: 'video', count: 2, name: 'a.mp4', needsFfmpeg: false,
  formats: [['mp4', 'MP4', 'Compatible'], ['small', 'Light', '720p, smaller file'], ['webm', 'WebM', 'For the web'],
    ['gif', 'GIF', 'Animated'], ['mov', 'MOV', 'Apple'], ['mp3', 'MP3', 'Audio only']].map(([id, label, hint]) => ({ id, label, hint })),
};
const progress = (p) => ({ done: 0, total: 2, pct: 0, file: '', finished: false, ok: 0, error: null, out: null, ...p });
const busyText = (page) => page.evaluate(() => {
  const el = document.querySelector('.conv-busy');
  return [el.querySelector('.conv-pct').textContent, el.querySelector('.conv-file').textContent, el.querySelector('.conv-line').textContent];
});

test('a run of two files: the ring counts both, the alert tells of the failed one and reveals the output', async () => {
  const page = await openIsla({ fakes: { convert_options: VIDEO, convert_start: null, reveal_file: null, convert_cancel: null } });
  await emit(page, 'isla:files', ['/v/a.mp4', '/v/b.mp4']);
  assert.equal((await state(page)).mode, 'ring');
  assert.equal(await page.locator('.conv-name').textContent(), '2 files');
  assert.deepEqual(await page.locator('.conv-fmt small').allTextContents(), ['Compatible', '720p', 'For the web', 'Animated', 'Apple', 'Audio only']);
  assert.equal(await page.locator('.conv-fmt[data-format="small"]').getAttribute('title'), '720p, smaller file');

  await page.locator('.conv-fmt[data-format="mp4"]').click();
  assert.deepEqual((await callsOf(page, 'convert_start')).map(({ paths, format }) => [paths, format]), [[['/v/a.mp4', '/v/b.mp4'], 'mp4']]);
  assert.equal((await state(page)).mode, 'busy');
  assert.deepEqual(await busyText(page), ['0%', 'Converting…', '1 of 2 · to MP4']);
  await emit(page, 'isla:convert', progress({ done: 1, pct: 0.5, file: 'b.mp4', ok: 1, out: '/v/a (1).mp4' }));
  assert.deepEqual(await busyText(page), ['75%', 'b.mp4', '2 of 2 · to MP4']);

  // Drops and files from the core are ignored while it runs.
  await emit(page, 'isla:files', ['/v/c.mp4']);
  await emit(page, 'shell:drag-enter', {});
  await emit(page, 'shell:drag-drop', { paths: ['/v/c.mp4'] });
  assert.equal((await state(page)).mode, 'busy');
  assert.equal((await callsOf(page, 'convert_options')).length, 1);

  await page.locator('.conv-cancel').click();
  assert.equal((await callsOf(page, 'convert_cancel')).length, 1);
  await emit(page, 'isla:convert', progress({ done: 2, pct: 1, file: 'b.mp4', finished: true, ok: 1, error: 'b.mp4: broken', out: '/v/a (1).mp4' }));
  assert.equal((await state(page)).mode, 'alert');
  assert.equal(await shown(page), 'Done 1 with errors · Tap to see where it is');
  await page.locator('#pill').click();
  assert.deepEqual((await callsOf(page, 'reveal_file')).map(({ path }) => path), ['/v/a (1).mp4']);
  assert.equal((await state(page)).mode, 'compact');
  await done(page);
});

test('results by how many files came out', async () => {
  const cases = [
    [{ ok: 3, total: 3, out: '/v/c.gif' }, 'alert', '3 files ready Tap to see where it is'],
    [{ ok: 0, total: 1, error: 'FFmpeg failed' }, 'alert', "Couldn't convert FFmpeg failed"],
    [{ ok: 0, total: 0 }, 'alert', "Couldn't convert Unknown error"],
  ];
  for (const [p, mode, text] of cases) {
    const page = await openIsla();
    await emit(page, 'isla:convert', progress({ ...p, done: p.total, pct: 1, finished: true }));
    assert.equal((await state(page)).mode, mode);
    assert.equal(await shown(page), text);
    await done(page);
  }
});

test('the wheel closes after 20 s without the cursor, stays while it rests on the island, and by its button', async () => {
  const page = await openIsla({ fakes: { convert_options: { ...VIDEO, count: 1 } } });
  await emit(page, 'isla:files', ['/v/a.mp4']);
  assert.equal(await page.locator('.conv-name').textContent(), 'a.mp4');
  await run(page, 19900);
  assert.equal((await state(page)).mode, 'ring');
  await run(page, 200);
  assert.equal((await state(page)).mode, 'compact');

  await emit(page, 'isla:files', ['/v/a.mp4']);
  await emit(page, 'isla:hover', true);
  assert.equal((await state(page)).mode, 'ring', 'hover changes nothing while the wheel shows');
  await run(page, 25000);
  assert.equal((await state(page)).mode, 'ring', 'the cursor on the island keeps it');
  await emit(page, 'isla:hover', false);
  await run(page, 25000);
  assert.equal((await state(page)).mode, 'ring', 'the idle timer is not armed again');
  await page.locator('.conv-close').click();
  assert.equal((await state(page)).mode, 'compact');
  await done(page);
});

test('drag over, leave and an empty drop; a file it cannot convert; FFmpeg missing; a run that cannot start', async () => {
  const page = await openIsla({ fakes: { convert_options: { ...VIDEO, needsFfmpeg: true }, install_ffmpeg: null, convert_start: { error: 'Another conversion is running' } } });
  await emit(page, 'shell:drag-enter', {});
  assert.equal((await state(page)).mode, 'drop');
  assert.equal(await shown(page), 'Drop to convert Photos, videos and audio');
  await emit(page, 'shell:drag-leave', {});
  assert.equal((await state(page)).mode, 'compact');
  await emit(page, 'shell:drag-over', {});
  await emit(page, 'shell:drag-drop', { paths: [] });
  assert.equal((await state(page)).mode, 'compact');

  await emit(page, 'shell:drag-drop', { paths: ['/v/a.mp4'] });
  assert.equal((await state(page)).mode, 'need');
  assert.match(await shown(page), /^Videos and audio need FFmpeg It's free and open source\. Quillbeam doesn't include it so it stays at 1 MB\. Install FFmpeg$/);
  await page.locator('.conv-install').click();
  assert.equal((await callsOf(page, 'install_ffmpeg')).length, 1);
  assert.equal((await state(page)).mode, 'compact');
  await done(page);

  const other = await openIsla({ fakes: { convert_options: VIDEO, convert_start: { error: 'Another conversion is running' } } });
  await emit(other, 'isla:files', ['/v/a.mp4']);
  await other.locator('.conv-fmt[data-format="gif"]').click();
  assert.equal((await state(other)).mode, 'alert');
  assert.equal(await shown(other), "Couldn't convert Another conversion is running");
  await done(other);

  const text = await openIsla({ fakes: { convert_options: { kind: 'other', count: 1, name: 'a.txt', formats: [], needsFfmpeg: false } } });
  await emit(text, 'isla:files', ['/v/a.txt']);
  assert.equal(await shown(text), "I can't convert this Try a photo, video or audio file");
  await run(text, 3500);
  assert.equal((await state(text)).mode, 'compact');
  await done(text);
});
