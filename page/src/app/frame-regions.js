// The regions of the frame behind an overlay (a level, the welcome), which an overlay
// keeps out of reach of the keyboard while it is open.
export const FRAME_REGIONS = ['.hud', '.mapwrap', '.tabbar'];
