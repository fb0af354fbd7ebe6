// Records the monitor as the page shows it, the canvas's pictures, into a WebM
// video made by the browser's own encoder.
const kinds = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"];
const bitsPerSecond = 8e6;  // thin lines stay sharp at the canvas's size

// A control for recording `canvas`: toggle() starts and stops it; `shown(seconds)`
// tells the page how long it has recorded (null: it has stopped), `saved(blob,
// seconds, began)` hands it the video, with the Date when it began.
export function canvasRecorder(canvas, { shown, saved }) {
  let recorder = null;
  let stop = null;
  const start = () => {
    const chunks = [];
    const began = performance.now();
    const date = new Date();
    const seconds = () => (performance.now() - began) / 1000;
    recorder = new MediaRecorder(canvas.captureStream(),
      { mimeType: kinds.find((kind) => MediaRecorder.isTypeSupported(kind)), videoBitsPerSecond: bitsPerSecond });
    recorder.ondataavailable = (event) => chunks.push(event.data);
    recorder.start();
    const tick = () => shown(Math.floor(seconds()));
    tick();
    const timer = setInterval(tick, 1000);
    stop = () => {
      const length = seconds();
      clearInterval(timer);
      recorder.onstop = () => saved(new Blob(chunks, { type: "video/webm" }), length, date);
      recorder.stop();
      for (const track of recorder.stream.getTracks()) track.stop();
      recorder = null;
      shown(null);
    };
  };
  return {
    toggle: () => (recorder ? stop() : start()),
    get recording() { return recorder !== null; },
  };
}
