// What Davurevi says about habits and rewards: the daily goal, practice, a level up and
// a finished world.

export const HABIT_LINES = {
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
