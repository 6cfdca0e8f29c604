import { launchBrowser, openPage } from './harness.mjs';
const browser = await launchBrowser();
for (const [w, hgt] of [[1100, 860], [390, 844]]) {
  const o = await openPage(browser, { noThree: true, viewport: { width: w, height: hgt } });
  await o.q('setAside("x", "y")');
  await o.page.waitForTimeout(400);
  await o.page.screenshot({ path: `/tmp/shots/aside-${w}.png` });
  await o.q(`toast(SAVE_TEXT.browserRefused)`);
  await o.page.waitForTimeout(400);
  await o.page.screenshot({ path: `/tmp/shots/refused-${w}.png` });
  await o.q('showWarning(true)');
  await o.q('openLevel(0)');
  await o.page.waitForTimeout(400);
  await o.page.screenshot({ path: `/tmp/shots/warn-level-${w}.png` });
  await o.q('closeLevel(); showBootFailure()');
  await o.page.waitForTimeout(400);
  await o.page.screenshot({ path: `/tmp/shots/warn-boot-${w}.png` });
  console.log(await o.page.evaluate(() => [document.getElementById('saveWarn').innerText, document.getElementById('world').innerText]));
  await o.context.close();
}
await browser.close();
