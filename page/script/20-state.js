// Saved state and game economy (placeholder until it lands).
const state = { track: 'coding' };
function renderHud() {}
