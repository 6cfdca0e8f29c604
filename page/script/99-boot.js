// Fixed handlers of the frame (tabs, fragment), then boot: heads-up bar clock,
// the world named by the fragment, and the heartbeat that keeps the launcher alive.

function fragmentTrack() { return location.hash.slice(1); }

for (const tab of document.querySelectorAll('.tabbar [role="tab"]')) {
  tab.addEventListener('click', () => {
    const t = tab.dataset.track;
    // Same fragment fires no hashchange, so redraw (and re-scroll) directly.
    if (fragmentTrack() === t) setTrack(t);
    else location.hash = t;
  });
}

window.addEventListener('hashchange', () => {
  const t = fragmentTrack();
  if (!isTrack(t)) return;
  if (cur) closeLevel();
  setTrack(t);
});

renderHud();
setInterval(renderHud, 1000);
setTrack(fragmentTrack() || 'coding');
if (location.hostname === '127.0.0.1' && typeof fetch === 'function') {
  startHeartbeat();
}
