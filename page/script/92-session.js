// Level session (placeholder until it lands).
let cur = null;
function closeLevel() {}
