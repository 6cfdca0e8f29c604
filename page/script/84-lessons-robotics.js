// Robotics lessons, r1 to r5, in play order. Each lab names its own builder once it exists.
const ROBOTICS_LESSONS = [
  { id: 'r1', title: 'Sense, think, act' },
  { id: 'r2', title: 'Programming moves' },
  { id: 'r3', title: 'Reacting with sensors' },
  { id: 'r4', title: 'Following a line' },
  { id: 'r5', title: 'Robot arm kinematics' },
];
