// What Davurevi says about habits: the welcome tour, the daily goal and practice.

import { byPointer } from '../core/pointer.js';

export const HABIT_LINES = {
  welcome: [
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
      spot: '#gCells',
    },
    {
      title: 'Your daily goal',
      text: 'How much XP a day? A level gives up to 25. The ring at the top fills as you earn, and you can change your goal there.',
      spot: '#gGoalPill',
      goal: true,
    },
  ],
  goal: [
    'Daily goal reached! My circuits are glowing! 🎯',
    'Goal met! A little every day builds real skill. 🎯',
  ],
  // Only for a learner who has been here before: never in a first session.
  goalLater: ["That's your goal for today. See you tomorrow? 🎯"],
  practiceStart: ['Practice time! These are questions you missed before. No energy needed.'],
  practiceDone: ['Practice complete! Here is a fresh energy cell. 🔋'],
  practiceDoneFull: ['Practice complete! Your energy is already full. 🔋'],
  levelUp: ['LEVEL UP! You are getting stronger! 🏅'],
  world: ['You finished the whole world! 🏆'],
};
