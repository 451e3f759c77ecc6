// The desk cab's start: one Cab (cab_host.js, cab_view.js, cab_driver.js)
// over the core's vocabulary, and what it shows to tests.
"use strict";

// The markup's English, before any script writes the page; the page speaks
// the first of the browser's languages it has.
readMarkup(document.documentElement);
words.language = languageAsked(navigator.languages);

// The vocabulary from a module of its own, once: it is the same in every
// load. Its catalogue gives the page its words.
const ready = instantiate(null, "", "").then((M) => {
  words.module = M;
  useLanguage(words.language);
  const vocabulary = JSON.parse(M.UTF8ToString(M._cab_vocabulary_json()));
  const cab = new Cab(vocabulary);
  cab.wire();
  expose(cab);
  return cab.load().then(() => cab.run());
});

// For tests and the curious: the page's host, its frame log and its saves.
function expose(cab) {
  Object.assign(window.cab, {
    pause: () => {
      if (!cab.paused) cab.togglePause();
    },
    step: (n) => cab.step(n),
    reload: () => cab.reload(),
    log: (first = 0) => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(first))),
    lastFrame: () => JSON.parse(cab.M.UTF8ToString(cab.M._cab_log_json(cab.M._cab_frame_count() - 1)))[0],
    // What the lamps on screen show, slot by slot.
    lamps: () =>
      Object.fromEntries([...document.querySelectorAll("#lamps .lamp")].map((l) => [l.dataset.slot, l.classList.contains("lit")])),
    scenario: () => cab.scenario(),
    picture: () => cab.picture(WHOLE_DRIVE, TITLE),
    // Drawn, and shown once the browser has decoded it.
    drawTimeline: () => {
      cab.drawTimeline();
      const img = $("#timeline-picture");
      return img.hidden ? Promise.resolve() : img.decode().catch(() => {});
    },
    redraws: () => [...cab.redraws],
    // A shorter history for a test, from the next load on, and what the module holds.
    setHistory: (ms) => (cab.historyMs = ms),
    history: () => cab.history(),
    memory: () => ({ heap: cab.M._cab_heap_bytes(), wasm: cab.M.HEAP8.buffer.byteLength }),
    state: () => ({
      t: cab.t,
      speed: cab.train.speed,
      position: cab.train.position,
      asked: { ...cab.asked },
      given: { ...cab.given },
      hostDoors: cab.hostDoors,
      station: cab.train.station()?.name ?? null,
      doors: cab.doors(),
      paused: cab.paused,
    }),
    firstFrameAt: () => cab.firstFrameAt,
    sounds: () => Object.fromEntries(cab.audio.asked),
    audio: () => cab.audio.state(),
    vocabulary: cab.vocabulary,
    // The page's language, and the texts it looked up in Japanese and did not find.
    language: () => words.language,
    untranslated: () => [...words.missing],
    host: cab,
  });
}
window.cab = { ready };
