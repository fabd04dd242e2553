// SIGKILL of the server in the middle of a game: started again on the same
// port and data, the player's page comes back to its game by itself, shows
// the picture as it stood, and the game goes on. The same after the server
// is stopped (SIGTERM) and stays away for a few seconds: the page tries
// again until it is back.
import { createServer } from 'node:net';
import {
  cells, difference, dumpScreens, fail, launchBrowser, press, scratch, settle, sleep, startServer, stopServer,
} from './browser_harness.mjs';

const port = await new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port: free } = probe.address();
    probe.close(() => resolve(free));
  });
});
const data = scratch('vimba-data');
const listen = ['--listen', '127.0.0.1:' + port];
let server = await startServer(data, listen);
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  await settle(page);
  for (const key of ['1', 'K', 'i', 'r', 'a', 'Enter', '3', '4', '6', '6']) await settle(page, await press(page, key));
  const before = await cells(page);

  server.child.kill('SIGKILL');
  await server.ended;
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('reconnecting'));
  server = await startServer(data, listen);
  await page.waitForFunction((id) => window.vimbaPage.role === 'player' && window.vimbaPage.game === id, game);
  await settle(page);
  const after = await cells(page);
  await settle(page, await press(page, '2'));
  const onward = await cells(page);

  const recording = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  const expected = dumpScreens(recording);
  const keys = expected.length - 1;
  if (keys !== 11) fail(`${keys} keys in the recording, 11 pressed: ${recording}`);
  for (const [name, shown, k] of [['before the kill', before, 10], ['after the restart', after, 10], ['one key on', onward, 11]]) {
    const d = difference(shown, expected[k]);
    if (d) fail(`${name}: ${d}`);
  }

  server.child.kill('SIGTERM');
  await server.ended;
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('reconnecting'));
  // Away longer than the page's first tries.
  await sleep(3000);
  server = await startServer(data, listen);
  await page.waitForFunction((id) => window.vimbaPage.role === 'player' && window.vimbaPage.game === id, game,
                             { timeout: 15000 });
  await settle(page);
  const d = difference(await cells(page), expected[11]);
  if (d) fail(`after the stop and the start: ${d}`);
  await settle(page, await press(page, '4'));
  const longer = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  if (!longer.endsWith('2\n4\n')) fail('the game did not go on after the stop: ' + longer);
  console.log('ok: the page came back to its game after SIGKILL and after a stop, each time with the picture as it stood');
} finally {
  await browser.close();
  await stopServer(server);
}
