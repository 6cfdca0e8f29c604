// 3D animation lessons, a1 to a6, in play order. The 3D lessons fill in the rest of each record.
const ANIMATION_LESSONS = [
  { id: 'a1', title: 'Scene, camera, mesh' },
  { id: 'a2', title: 'Move, turn, scale' },
  { id: 'a3', title: 'Animation is change over time' },
  { id: 'a4', title: 'Keyframes and easing' },
  { id: 'a5', title: 'Light and materials' },
  { id: 'a6', title: 'Parents and children' },
];
