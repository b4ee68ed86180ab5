// The frame cost of a stage in the browser beside the desktop's for the same frames: the page with
// ?measure (headless Chromium, no GPU, a phone-sized page) and bench_frame_cost (Release, the desktop's
// offscreen software path) both play stage 1 by the autopilot from seed 1 at a fixed 1/60 s and time 600
// frames after 120. Prints one JSON line per round and the ratio of the medians.
//   node tests/web/frame-cost.mjs [ROUNDS]        (after scripts/build-web and a Release build of bench_frame_cost)
import {execFileSync} from 'node:child_process';
import {launch, open} from './browser.mjs';

const rounds = Number(process.argv[2] || 3);
const bench = new URL('../../build/release/bench/bench_frame_cost', import.meta.url).pathname;

function native() {
  const out = execFileSync(bench, ['--benchmark_format=json'], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
                                                                 env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
  const b = JSON.parse(out).benchmarks[0];
  return {step: b.step_ms, draw: b.draw_ms, frame: b.frame_ms};
}

async function web(session) {
  const {page, problems} = await open(session, '?measure&stage=1&seed=1');
  const m = await page.evaluate(() => Module.finbiteMeasure);
  await page.close();
  if (problems.length) throw new Error(problems.join('\n'));
  return {step: m.step.median, draw: m.draw.median, frame: m.frame.median, present: m.present.median, size: `${m.width}x${m.height}`};
}

const session = await launch();
const ratios = [];
try {
  for (let i = 0; i < rounds; ++i) {
    const n = native();
    const w = await web(session);
    ratios.push(w.frame / n.frame);
    console.log(JSON.stringify({round: i + 1, native: n, web: w, ratio: +(w.frame / n.frame).toFixed(2)}));
  }
} finally {
  await session.close();
}
ratios.sort((a, b) => a - b);
console.log(`web / native frame cost, median of ${rounds} rounds: ${ratios[Math.floor(ratios.length / 2)].toFixed(2)}`);
