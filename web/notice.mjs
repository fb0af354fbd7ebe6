// Short notices over the monitor, the page's own: never part of the PC's
// picture nor of its screenshots. The last few are kept for anyone who
// watches the page (the browser tests do).
const shownMs = 2000;
const kept = 16;
const line = document.getElementById("notice");
export const noticesShown = [];
let hideTimer = 0;

export function showNotice(text) {
  line.textContent = text;
  line.hidden = false;
  noticesShown.push(text);
  if (noticesShown.length > kept) noticesShown.shift();
  clearTimeout(hideTimer);
  hideTimer = setTimeout(() => { line.hidden = true; }, shownMs);
}
