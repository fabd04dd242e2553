// The key-script host of web/script_host.cpp in JavaScript, for the module:
// the same clock, the same chunks at the same waits, the same text written
// down. Also what loads the module in Node.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const START = 100.0;
const KEY_GAP = 0.25;

// The script's text: a clock line, then one chunk a line in hex.
export function parseKeyScript(text) {
  const lines = text.split('\n');
  if (lines.pop() !== '') throw new Error("a key script's last line has no line feed");
  const [clock, ...chunks] = lines;
  const m = /^(\d\d):(\d\d):(\d\d)(?:\.(\d\d))?$/.exec(clock || '');
  if (!m) throw new Error('a key script starts with its clock, HH:MM:SS.cc');
  return {
    clock: { hour: +m[1], minute: +m[2], second: +m[3], hundredth: +(m[4] || 0) },
    chunks: chunks.map((hex) => new TextDecoder('utf-8', { fatal: true }).decode(Buffer.from(hex, 'hex'))),
  };
}

export class ScriptHost {
  constructor(script) {
    this.script = script;
    this.next = 0;
    this.pending = '';
    this.clock = START;
    this.pieces = [];
    this.recording = '';
    this.end = null;
  }
  takeInput() { const taken = this.pending; this.pending = ''; return taken; }
  wait(deadline) {
    if (deadline !== Infinity) {
      if (deadline > this.clock) this.clock = deadline;
      return true;
    }
    if (this.next === this.script.chunks.length) return false;
    this.clock += KEY_GAP;
    this.pending += this.script.chunks[this.next++];
    return true;
  }
  now() { return this.clock; }
  timeOfDay() { return this.script.clock; }
  showFrame(bytes) { this.pieces.push(Buffer.from(`frame ${bytes.length}\n`), Buffer.from(bytes)); }
  startTone(frequency, seconds) { this.pieces.push(Buffer.from(`tone ${frequency} ${Math.round(seconds * 1e6)}\n`)); }
  recordingStarted(text) { this.recording = text; }
  keyRecorded(line) { this.recording += line; }
  ended(status, message) { this.end = { status, message }; }
  log() { return Buffer.concat([...this.pieces, Buffer.from('recording\n' + this.recording)]); }
}

// The module of the folder `site` (vimba-web.js and .wasm) with `host`.
export async function loadModule(site, host) {
  const require = createRequire(import.meta.url);
  const createVimba = require(path.join(site, 'vimba-web.js'));
  return createVimba({ host, wasmBinary: readFileSync(path.join(site, 'vimba-web.wasm')) });
}

// Plays a new game (no recording) or continues one; resolves with the end.
export async function runGame(module, language, recording) {
  if (recording === undefined) {
    await module.ccall('vimba_play', null, ['string'], [language], { async: true });
    return;
  }
  const size = module.lengthBytesUTF8(recording) + 1;
  const text = module._malloc(size);
  module.stringToUTF8(recording, text, size);
  try {
    await module.ccall('vimba_continue', null, ['number', 'string'], [text, language], { async: true });
  } finally {
    module._free(text);
  }
}
