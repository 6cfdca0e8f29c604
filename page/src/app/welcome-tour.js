// The first welcome's steps: what Davurevi says at each, and the element of the frame
// it points at (spot).

import { byPointer } from '../core/pointer.js';

export const WELCOME_TOUR = [
  {
    title: "Hi, I'm Davurevi!",
    text: 'Three worlds to explore: Coding, 3D Animation and Robotics. Switch worlds with the tabs.',
    spot: '.tabbar',
  },
  {
    title: 'Your next level',
    get text() {
      return 'The glowing level on the road is where you are. ' + byPointer('Tap', 'Click') + ' it to play. I wait beside it.';
    },
    spot: '#world .node.current',
  },
  {
    title: 'Energy',
    text: 'A wrong answer costs one energy cell. Cells refill over time, and practice gives one back.',
    spot: '#gEnergy',
  },
  {
    title: 'Your daily goal',
    text: 'How much XP a day? A level gives up to 25. The ring at the top fills as you earn, and you can change your goal there.',
    spot: '#gGoalPill',
    goal: true,
  },
];
