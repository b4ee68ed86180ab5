// Shared by the browser tests: Debian's chromium, headless, driven by puppeteer-core, with a fresh profile
// each launch, and the page at a phone's landscape size with touch.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from './serve.mjs';

export const site = new URL('../../build/web/site/', import.meta.url).pathname;
// A phone held sideways: 844 x 390 CSS pixels at three device pixels a point.
export const phone = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'finbite-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox cannot start as root; it stays on for everyone else.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                          args, protocolTimeout: 120000});
  const server = await serve(site, 0, '127.0.0.1');
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    browser,
    origin,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A phone-sized page at `query`, its console errors, uncaught errors and failed requests collected.
export async function open(session, query) {
  const page = await session.browser.newPage();
  await page.emulate({viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Mobile Safari/537.36'});
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`response: ${r.status()} ${r.url()}`); });
  await page.goto(`${session.origin}/${query}`);
  await page.waitForFunction(() => window.Module && (Module.finbiteStarted || Module.finbiteMeasure), {timeout: 90000});
  return {page, problems};
}

// One game driver command in the page (opened with ?driver); its JSON answer.
export async function drive(page, line) {
  return JSON.parse(await page.evaluate((l) => Module.finbiteDrive(l), line));
}

// Polls a driver command until `ok(answer)` holds, or fails after `ms`.
export async function until(page, line, ok, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await drive(page, line);
    if (ok(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${line}: still ${JSON.stringify(last)} after ${ms} ms`);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
