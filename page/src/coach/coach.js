// Coach: what Davurevi says at each event of a level, and how the portrait moves.

import { davurevi } from './mascot.js';
import { $ } from '../core/dom.js';
import { byPointer } from '../core/pointer.js';

export const LINES = {
  labStart: ["Read the briefing, then try it below. I'm right here!"],
  quizStart: [
    'Quiz time! Pick an answer, then press Check.',
    'Brain scan starting… Choose an answer and press Check!',
  ],
  boss: ["⚠ BOSS LEVEL! Every mistake drains a battery cell. Let's do this!"],
  run: [
    'It runs! Now take on the challenge below. ⬇',
    'Nice, the code ran! Try changing something and run it again.',
    'Beep boop, it works! Ready for the challenge?',
  ],
  error: [
    'Oops, a bug! The red message tells you what went wrong.',
    'Bzzt! Error detected. Check your quotes, brackets and semicolons.',
    'My sensors found a bug. Read the red line and fix it!',
  ],
  errNames: [
    "I don't know that name! Check its spelling: capital letters count too.",
    'Bzzt! Unknown name. Compare it letter by letter with the one you meant.',
  ],
  errCalls: ['Only functions can be called with ( ). Check the name in front of the brackets.'],
  errValues: ['Something has no value yet. Look at the name just before the dot.'],
  errBrackets: ['Every ( needs a ), every [ a ] and every { a }. Count them around the marked line!'],
  errQuotes: ['Text starts and ends with the same straight quote. Is one missing?'],
  errLoops: ['Something repeats the wrong way. Check the loop or the function on the marked line.'],
  timeout: [
    'I stopped your program: it was still going. Is there a loop that never ends?',
    'Bzzt, that run went on and on! Check that every loop has a way to stop.',
  ],
  fail: [
    'So close! Compare your result with what the challenge asks for.',
    'Not quite yet. Tweak it and try again!',
    'Almost! Read the challenge one more time.',
  ],
  pass: [
    "MISSION COMPLETE! You're a natural! 🎉",
    'WOOHOO! My circuits are dancing! 🎉',
    'Level cleared! I knew you could do it! 🎉',
  ],
  correct: ['Correct! ⚡', 'Yes! My circuits are buzzing!', 'Nailed it!', 'Beep boop, brilliant!'],
  wrong: [
    'Not quite. Read why below, then keep going!',
    "Oops, that drained a battery cell. You'll get the next one!",
    "Close! I'll ask that one again later.",
  ],
  noEnergy: [
    'My batteries are empty! 🔋 Practise questions you missed to earn a cell now, or wait: one cell recharges every 10 minutes.',
  ],
  resume: ['Welcome back! Your quiz is just as you left it. ⚡'],
};

// Opening line of each lab lesson; quizzes open with a line from LINES instead.
export const START = {
  c1: "Hi, I'm Davurevi! 👋 Your first mission: make me talk. Press Run ▶ on the code below.",
  c2: 'Variables are like my memory chips. Run the code, then change robots to 10!',
  c3: 'Robots make decisions all day. Run it, then try battery = 80.',
  c4: 'Loops repeat code without copy-paste. My favourite! Press Run ▶.',
  c5: 'Functions are recipes. Write one called square for the challenge!',
  c6: 'Lists hold lots of values, like my sensor readings. Run it first!',
  a1: 'Welcome to Polygon Peaks! Pick a shape, then switch to Wireframe to see its triangles.',
  a2: 'Drag the sliders and watch the code change. Red is X, green is Y, blue is Z.',
  get a3() {
    return byPointer('Tap', 'Click') + ' an example, then edit the code. The object updates while you type!';
  },
  a4: 'Try every easing. Which one feels the bounciest?',
  a5: "Let's play with light! Drag the light low for long shadows.",
  a6: 'Parents carry their children. Set Earth orbit to 0 and watch the Moon!',
  r1: 'Drive me! Hold the arrows and get me into the far-right room. Try not to bump me. 😅',
  r2: 'Write my moves, then press Run ▶. Can you bring me back to START?',
  r3: 'Now I think for myself! Run my brain and keep me bump-free for 20 seconds.',
  r4: 'See the line? My two light sensors are the dots in front of me. Press Run ▶!',
  r5: 'Arm mode activated! Move the sliders until my gripper touches the star.',
};

// Events not listed here make the coach talk.
export const EVENT_MOOD = {
  run: 'happy', correct: 'happy',
  error: 'oops', timeout: 'oops', fail: 'oops', wrong: 'oops', noEnergy: 'oops',
  errNames: 'oops', errCalls: 'oops', errValues: 'oops', errBrackets: 'oops', errQuotes: 'oops', errLoops: 'oops',
};

// Moods not listed here bob.
const MOOD_MOTION = { cheer: 'jump', happy: 'jump', oops: 'shake' };

// A uniformly random element of a non-empty list.
export function pick(list) {
  return list[Math.floor(Math.random() * list.length)];
}

export function coach(mood, text) {
  const spr = $('#coachSpr');
  spr.innerHTML = davurevi(mood);
  spr.className = 'spr';
  // Reading the layout applies the bare class, so the motion restarts even when it is unchanged.
  void spr.offsetWidth;
  spr.className = 'spr ' + (Object.hasOwn(MOOD_MOTION, mood) ? MOOD_MOTION[mood] : 'bob');
  $('#coachText').textContent = text;
}
