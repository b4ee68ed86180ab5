// The web build played in headless Chromium at a phone's landscape size, with touch: the page loads
// cleanly, the first stage starts, the tutorial's buttons answer taps, a swipe moves the fish, saved
// progress survives a reload and a closed tab, and bad data is refused without stopping the page.
// The game's state is read through the game driver (?driver); everything the player does goes through
// the browser's own touch events.
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {after, before, describe, test} from 'node:test';
import {drive, launch, open, phone, sleep, until} from './browser.mjs';

const docs = new URL('../../docs/', import.meta.url).pathname;

// A point of the interface (750 units high, origin at the centre, y up) in the page's CSS pixels.
async function uiPoint(page, path) {
  const {value} = await drive(page, `get ${path}:Transform position`);
  const scale = phone.height / 750;
  return {x: phone.width / 2 + value[0] * scale, y: phone.height / 2 - value[1] * scale};
}

async function tap(page, point) {
  await page.touchscreen.touchStart(point.x, point.y);
  await sleep(80);
  await page.touchscreen.touchEnd();
  await sleep(150);
}

const playing = (a) => a.ok && a.value === true;

// The first start on a device asks once whether play may be recorded: the player says no, by a tap.
async function declineRecording(page) {
  const panel = 'UIGlobal/Consent/Panel';
  const shown = await drive(page, `get ${panel}:GameObject activeInHierarchy`);
  if (!shown.ok || shown.value !== true) return;
  await tap(page, await uiPoint(page, `${panel}/Decline`));
  await until(page, `get ${panel}:GameObject activeInHierarchy`, (a) => !a.ok || a.value === false);
}

describe('the web page on a phone', () => {
  let session;
  before(async () => { session = await launch(); });
  after(async () => { await session?.close(); });

  test('loads without a console error, starts the first stage, and takes the back gesture as the back key', async () => {
    const {page, problems} = await open(session, '?stage=1&driver');
    assert.equal(await page.evaluate(() => Module.finbiteStarted), 'GameScene');
    // The fish drops in and takes control after a second and a half.
    await until(page, 'get GameManager IsPlayingGame', playing);
    // The browser's back, twice: each is one Back key for the game, and the page stays where it is.
    const address = page.url();
    for (let i = 1; i <= 2; ++i) {
      await page.evaluate(() => history.back());
      await page.waitForFunction((n) => Module.finbiteBackKeys === n, {timeout: 5000}, i);
      assert.equal(page.url(), address);
    }
    assert.deepEqual((await drive(page, 'expect Time timeScale 0')).ok, true, 'the tutorial holds the first stage');
    const frames = await page.evaluate(() => Module.finbiteFrames.length);
    assert.ok(frames >= 30, `the page ran ${frames} frames`);
    const size = await page.evaluate(() => [Module.finbiteFrames.at(-1).width, Module.finbiteFrames.at(-1).height]);
    // The canvas keeps the phone's shape; its pixel count is capped below three pixels a point.
    assert.ok(Math.abs(size[0] / size[1] - phone.width / phone.height) < 0.01, `canvas ${size}`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a swipe moves the fish, and the page in play is photographed', async () => {
    const {page, problems} = await open(session, '?stage=1&driver&seed=3');
    await until(page, 'get GameManager IsPlayingGame', playing);
    // The player picks swiping and closes the tutorial, by taps.
    await declineRecording(page);
    await tap(page, await uiPoint(page, 'UIRoot/TutorialPanel/Choices/BtnSwipe'));
    await tap(page, await uiPoint(page, 'UIRoot/TutorialPanel/BtnClose'));
    await until(page, 'get Time timeScale', (a) => a.value === 1);
    assert.equal((await drive(page, 'prefs-get current_control_type int')).value, 1, 'swiping was chosen');
    const before = (await drive(page, 'get PlayerRoot/Player:Transform position')).value;
    // A finger drawn to the right, below the middle of the screen.
    const y = phone.height * 0.6;
    await page.touchscreen.touchStart(300, y);
    for (let x = 300; x <= 560; x += 20) {
      await page.touchscreen.touchMove(x, y);
      await sleep(30);
    }
    await sleep(400);
    const moved = (await drive(page, 'get PlayerRoot/Player:Transform position')).value;
    await page.touchscreen.touchEnd();
    await sleep(300);
    assert.ok(moved[0] - before[0] > 0.3, `the fish went from x ${before[0]} to ${moved[0]}`);
    assert.ok(Math.abs(moved[1] - before[1]) < Math.abs(moved[0] - before[0]), 'mostly sideways, as swiped');
    // The picture of the page in play: the fish where the swipe took it, among the stage's fish.
    mkdirSync(docs, {recursive: true});
    await page.screenshot({path: `${docs}web-phone-landscape.png`});
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('saved progress survives a reload and a closed tab', async () => {
    let {page, problems} = await open(session, '?stage=1&driver');
    await until(page, 'get GameManager IsPlayingGame', playing);
    const syncs = await page.evaluate(() => Module.finbiteStoreSyncs());
    assert.equal((await drive(page, 'prefs-set web_probe int 417')).ok, true);
    // The write reaches the browser's storage within a few frames.
    await page.waitForFunction((n) => Module.finbiteStoreSyncs() > n, {timeout: 10000}, syncs);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.finbiteStarted, {timeout: 90000});
    assert.equal((await drive(page, 'prefs-get web_probe int')).value, 417, 'after a reload');
    // A write in play reaches the browser's storage at the end of its frame; then the tab is closed.
    const reloaded = await page.evaluate(() => Module.finbiteStoreSyncs());
    assert.equal((await drive(page, 'prefs-set web_probe int 418')).ok, true);
    await page.waitForFunction((n) => Module.finbiteStoreSyncs() > n, {timeout: 10000}, reloaded);
    assert.deepEqual(problems, []);
    await page.close({runBeforeUnload: true});
    ({page, problems} = await open(session, '?stage=1&driver'));
    assert.equal((await drive(page, 'prefs-get web_probe int')).value, 418, 'after the tab was closed');
    // The stage the game saved as current (from ?stage) is kept as well.
    assert.equal((await drive(page, 'prefs-get Current_Stage int')).value, 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a hidden page runs no frames and takes up where it was when shown again', async () => {
    const {page, problems} = await open(session, '?stage=1&driver');
    await until(page, 'get GameManager IsPlayingGame', playing);
    const frame = () => page.evaluate(() => Module.finbiteFrames.at(-1).frame);
    const time = async () => (await drive(page, 'time')).value.unscaledTime;
    const other = await session.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    const hiddenAt = await frame(), hiddenTime = await time();
    await sleep(1500);
    assert.equal(await frame(), hiddenAt, 'no frames while hidden');
    await page.bringToFront();
    await page.waitForFunction((n) => Module.finbiteFrames.at(-1).frame > n + 5, {timeout: 10000}, hiddenAt);
    // The time away is no frame's time: the game's clock moved on by the few frames since, not 1.5 s more.
    const advanced = (await time()) - hiddenTime;
    assert.ok(advanced < 1.0, `the clock moved ${advanced} s over the pause`);
    await other.close();
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('bad data is refused with an error and the page plays on', async () => {
    const {page, problems} = await open(session, '?stage=1&driver');
    const bad = await drive(page, 'set GameManager _score {not json');
    assert.equal(bad.ok, false);
    assert.match(bad.error, /not valid JSON/);
    const framesBefore = await page.evaluate(() => Module.finbiteFrames.at(-1).frame);
    await sleep(300);
    assert.ok(await page.evaluate(() => Module.finbiteFrames.at(-1).frame) > framesBefore, 'frames go on');
    assert.deepEqual(problems, []);
    await page.close();
  });
});
