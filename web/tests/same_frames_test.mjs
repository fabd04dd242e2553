// The same key scripts played by the game natively (vimba-web-script) and
// in the WebAssembly module (in Node, through the module's own imports) give
// the same bytes: every frame, every tone and the recording. The scripts are
// the golden games' keys, typed as a terminal sends them, one key press per
// wait; one more types ahead, with arrows and F1; and a game cut in two,
// continued from its recording.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ScriptHost, loadModule, parseKeyScript, runGame } from './script_host.mjs';

const native = process.env.VIMBA_WEB_SCRIPT;
const site = process.env.VIMBA_WEB_SITE;
const golden = process.env.VIMBA_GOLDEN_DIR;
if (!existsSync(path.join(site, 'vimba-web.wasm'))) {
  console.log(`skipped: no module in ${site} (scripts/build-web makes it)`);
  process.exit(77);
}

// What a terminal sends for each named key of a recording.
const typed = { Enter: '\r', Esc: '\x1b', Space: ' ', Tab: '\t', Backspace: '\x7f', Up: '\x1b[A', Down: '\x1b[B',
  Right: '\x1b[C', Left: '\x1b[D', F1: '\x1bOP' };
function bytesOf(name) {
  if (name.length === 1) return name;
  if (!(name in typed)) throw new Error('no typed bytes for ' + name);
  return typed[name];
}
function keysOf(recording) { return recording.split('\n').slice(2).join(' ').split(' ').filter((k) => k); }
function scriptText(clock, chunks) {
  return clock + '\n' + chunks.map((c) => Buffer.from(c, 'utf8').toString('hex') + '\n').join('');
}

const scratch = mkdtempSync(path.join(tmpdir(), 'vimba-web-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

function playNatively(script, language, recording) {
  const scriptFile = path.join(scratch, 'script');
  writeFileSync(scriptFile, script);
  const args = [scriptFile, language];
  if (recording !== undefined) {
    writeFileSync(path.join(scratch, 'recording'), recording);
    args.push(path.join(scratch, 'recording'));
  }
  const run = spawnSync(native, args, { maxBuffer: 1 << 28 });
  return { status: run.status, log: run.stdout };
}

async function playInModule(script, language, recording) {
  const host = new ScriptHost(parseKeyScript(script));
  await runGame(await loadModule(site, host), language, recording);
  return { status: host.end.status, log: host.log() };
}

// Both ways, compared; the module's run is returned.
async function same(script, language, recording) {
  const there = playNatively(script, language, recording);
  const here = await playInModule(script, language, recording);
  assert.equal(here.status, there.status);
  assert.ok(here.log.length > 1000, 'the game showed something');
  if (!here.log.equals(there.log)) {
    let at = 0;
    while (here.log[at] === there.log[at]) at++;
    assert.fail(`the bytes differ from byte ${at}: module ${JSON.stringify(here.log.subarray(at, at + 40).toString())}` +
                `, native ${JSON.stringify(there.log.subarray(at, at + 40).toString())}`);
  }
  return here;
}

const recordingOf = (log) => log.toString('latin1').split('recording\n').pop();

const goldens = readdirSync(golden).filter((f) => f.endsWith('.rec')).sort();
for (const file of goldens) {
  test(`golden game ${file}, in Finnish and in English`, async () => {
    const recorded = readFileSync(path.join(golden, file), 'utf8');
    const clock = recorded.split('\n')[1].replace('clock ', '');
    const keys = keysOf(recorded);
    for (const language of ['fi', 'en']) {
      const run = await same(scriptText(clock, keys.map(bytesOf)), language);
      // The keys came through the page's terminal as they were recorded
      // (up to where the game ended).
      const kept = keysOf(recordingOf(run.log));
      assert.deepEqual(kept, keys.slice(0, kept.length));
      assert.ok(kept.length > keys.length / 2);
    }
  });
}

test('keys typed ahead in one chunk, arrows and F1', async () => {
  const chunks = ['1', 'Kaisa\r', '2', '7', '6', 'u', '\x1bOP', '\x1b', '\x1b[A', '\x1b[B\x1b[C', 'jjj', '\x1b[D', 'z',
    '\x1b', 'k'];
  await same(scriptText('08:30:00.50', chunks), 'fi');
});

test('a game continued from its recording', async () => {
  const recorded = readFileSync(path.join(golden, goldens[0]), 'utf8');
  const clock = recorded.split('\n')[1].replace('clock ', '');
  const keys = keysOf(recorded);
  const half = Math.floor(keys.length / 2);
  const first = await same(scriptText(clock, keys.slice(0, half).map(bytesOf)), 'fi');
  const second = await same(scriptText('00:00:00', keys.slice(half).map(bytesOf)), 'fi', recordingOf(first.log));
  assert.deepEqual(keysOf(recordingOf(second.log)), keys.slice(0, keysOf(recordingOf(second.log)).length));
  assert.ok(keysOf(recordingOf(second.log)).length > half);
});
