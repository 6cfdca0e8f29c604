// World map (placeholder until it lands).
function renderMap() {}
