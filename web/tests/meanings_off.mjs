// One stop driven with each panel meaning switched off in turn ([Panel]
// KEY=-1), and what the desk said at each point of it: the words the browser
// test holds, as a table. Shared by the test and by a look by hand:
//   node web/tests/meanings_off.mjs build/web/cab.html
import { pathToFileURL } from "node:url";
import { launch } from "./browser.mjs";

// The points of the stop and what the desk says at each when it reads the
// doors right, whatever the panel shows.
export const PHASES = [
  ["released", /^Left side released$/],
  ["1.6 s later", /^Left side released$/],
  ["closing", /^Closing the left side$/],
  ["shut", /^Doors shut$/],
  ["at 15 km/h", /^Moving$/],
  ["rolling at 3 km/h", /^Rolling below 5 km\/h$/],
];

// What the desk says: the doors' word, the motion's word, the countdown,
// whether the host opened its doors by itself.
async function said(page) {
  return page.evaluate(() => {
    const words = [...document.querySelectorAll("#state-words li")].map((li) => li.textContent);
    return {
      doors: words[0],
      motion: words.at(-1),
      left: document.querySelector("#closing-left").textContent,
      hostDoors: window.cab.state().hostDoors,
      speed: window.cab.state().speed,
    };
  });
}

// The stop with `key` (a [Panel] key, or null for none) set to -1; one row of
// what was said at each phase.
export async function driveWithout(browser, url, key) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url + "?paused");
  await page.evaluate(() => window.cab.ready);
  await page.fill("#ini-plugin", `[DATA]\nclosetime=3000\n${key ? `[Panel]\n${key}=-1\n` : ""}`);
  await page.click("#reload");
  await page.fill("#dwell", "2");
  await page.keyboard.press("Escape");
  const step = (n) => page.evaluate((n) => window.cab.step(n), n);
  // Frames until `pred` holds (stepped in the page, a few at a time), at most `limit`.
  const until = (pred, limit = 3000) =>
    page.evaluate(
      ([pred, limit]) => {
        const holds = eval(pred);
        for (let n = 0; n < limit; n += 5) {
          if (holds()) return true;
          window.cab.step(5);
        }
        return false;
      },
      [pred.toString(), limit],
    );
  const row = { key: key ?? "(none)" };
  await step(40);
  await page.keyboard.press("d");
  await step(20);
  row.released = await said(page);
  await step(100);
  row["1.6 s later"] = await said(page);
  // The host opens its doors by itself a second after a release at a
  // platform, and closes them after its dwell.
  row.hostOpened = await until(() => window.cab.state().hostDoors === "closed" && window.cab.host.served, 600);
  await page.keyboard.press("e");
  await step(20);
  row.closing = await said(page);
  await until(() => document.querySelector("#state-words li")?.textContent === "Doors shut" || window.cab.host.t > 60000, 6000);
  row.shut = await said(page);
  for (let i = 0; i < 8; ++i) await page.keyboard.press("ArrowUp");
  await until(() => window.cab.state().speed >= 15);
  row["at 15 km/h"] = await said(page);
  for (let i = 0; i < 6; ++i) await page.keyboard.press("ArrowDown"); // P0 B2
  await until(() => window.cab.state().speed <= 3);
  row["rolling at 3 km/h"] = await said(page);
  row.errors = errors;
  await context.close();
  return row;
}

// The words of a row, one cell a phase.
export function cells(row) {
  return PHASES.map(([phase]) => {
    const s = row[phase];
    const main = phase.startsWith("at ") || phase.startsWith("rolling") ? s.motion : s.doors;
    return `${main}${s.left ? ` (${s.left})` : ""}`;
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const browser = await launch();
  const url = pathToFileURL(process.argv[2]).href;
  const keys = process.argv.slice(3);
  const rows = [];
  for (const key of keys.length ? keys : [null, "DoorsShut", "LeftReleased", "LeftSwitch", "LeftIndicator", "Moving"]) {
    const row = await driveWithout(browser, url, key);
    rows.push(row);
    console.log([row.key, ...cells(row), `host doors opened: ${row.hostOpened}`].join(" | "));
  }
  await browser.close();
}
