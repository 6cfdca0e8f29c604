// Robotics lessons, r1 to r5, in play order. Each names the lab that builds it.

import { PI } from '../../core/dom.js';
import { buildArm } from './arm-lab.js';
import { buildCommands } from './command-lab.js';
import { buildDrive } from './drive-lab.js';
import { buildLoop } from './sensor-lab.js';
import { ROOM } from './sim.js';

export const ROBOTICS_LESSONS = [
  {
    id: 'r1',
    title: 'Sense, think, act',
    goal: 'Meet your robot and drive it by hand.',
    explain: '<p>Every robot repeats the same cycle many times a second:</p>'
      + '<ol><li><b>Sense</b>: read its sensors to learn about the world.</li>'
      + '<li><b>Think</b>: decide what to do.</li>'
      + '<li><b>Act</b>: move its motors.</li></ol>'
      + '<p>This robot has two wheels, each with its own motor. Spin both forward and it drives straight; '
      + 'spin them in opposite directions and it turns on the spot. That is called <b>differential drive</b>, '
      + 'and robot vacuums move the same way.</p>'
      + '<p>The dashed line is the robot\'s <b>distance sensor</b>, like the low-cost HC-SR04 ultrasonic sensor '
      + 'in many school robots. It turns red when something is closer than 30 cm.</p>',
    challenge: 'Drive from the bottom-left corner into the room on the far right without touching the walls. '
      + 'Watch the distance reading on the way.',
    build: buildDrive,
  },
  {
    id: 'r2',
    title: 'Programming moves',
    goal: 'Write a list of commands for the robot to follow.',
    explain: '<p>Instead of steering by hand, give the robot a <b>program</b>: it runs your commands in order.</p>'
      + '<ul><li><code>forward(cm)</code> and <code>back(cm)</code></li>'
      + '<li><code>turnLeft(degrees)</code> and <code>turnRight(degrees)</code></li></ul>'
      + '<p>A full turn is 360°, so a square needs four 90° turns. Repeating the same steps? '
      + 'A <code>for</code> loop from the Coding track saves the typing.</p>',
    starter: '// Distances are in cm, turns are in degrees.\n'
      + 'forward(100);\n'
      + 'turnRight(90);\n'
      + 'forward(100);\n'
      + '\n'
      + '// Can you finish the square?\n',
    challenge: 'Drive at least 200 cm in total and finish back at START, within 10 cm. '
      + 'Bonus: draw a triangle (hint: turn 120° at each corner) or a star.',
    sim: { start: { x: 80, y: 230, a: -PI / 2 }, walls: [], showStart: true },
    build: buildCommands,
  },
  {
    id: 'r3',
    title: 'Reacting with sensors',
    goal: 'Write a robot brain that responds to the world.',
    explain: '<p>A list of commands only works when you know the room ahead of time. Real robots read their '
      + 'sensors and react.</p>'
      + '<p>Your <code>loop(s)</code> function runs <b>60 times every second</b>. <code>s.distance</code> is how '
      + 'many cm until something is in front of the robot, anywhere across its width (up to 200). The function returns a motor speed for '
      + 'each wheel, from <code>-100</code> (full reverse) to <code>100</code> (full forward).</p>'
      + '<p>Like a real robot, its motors need a moment to change speed: a fast robot needs room to stop '
      + 'and turn.</p>'
      + '<p>The box above the code shows the exact values your function receives right now.</p>',
    starter: '// loop(s) runs 60 times every second.\n'
      + '// s.distance is the cm to the nearest thing in front.\n'
      + '// Return wheel speeds from -100 to 100.\n'
      + '\n'
      + 'function loop(s) {\n'
      + '  if (s.distance < 30) {\n'
      + '    return { left: 50, right: -50 }; // spin right\n'
      + '  }\n'
      + '  return { left: 70, right: 70 }; // drive straight\n'
      + '}\n',
    challenge: 'Keep the robot exploring for 20 seconds with zero bumps, travelling at least 200 cm. Ideas: turn earlier, slow down when a '
      + 'wall gets close, or turn left sometimes using <code>s.time</code>.',
    sim: { start: { x: 65, y: 250, a: -PI / 2 }, walls: ROOM, showRay: true, ramp: 100 },
    build: buildLoop,
  },
  {
    id: 'r4',
    title: 'Following a line',
    goal: 'Use two light sensors to track a path.',
    explain: '<p>Factory and warehouse robots often follow lines on the floor. Two small light sensors '
      + 'underneath, one slightly left and one slightly right, see whether they are over the line. The dots in '
      + 'front of the robot show them: green means on the line.</p>'
      + '<p><code>s.lineLeft</code> and <code>s.lineRight</code> are <code>true</code> or <code>false</code>. '
      + 'If only the left sensor sees the line, the line is curving left, so steer left by slowing the left '
      + 'wheel.</p>'
      + '<p>This on/off steering is called <b>bang-bang control</b>. Engineers later move on to '
      + '<b>PID control</b>, which steers smoothly in proportion to the error.</p>',
    starter: 'function loop(s) {\n'
      + '  if (s.lineLeft && s.lineRight) {\n'
      + '    return { left: 60, right: 60 }; // centred\n'
      + '  }\n'
      + '  if (s.lineLeft) {\n'
      + '    return { left: 20, right: 60 }; // steer left\n'
      + '  }\n'
      + '  if (s.lineRight) {\n'
      + '    return { left: 60, right: 20 }; // steer right\n'
      + '  }\n'
      + '  return { left: 40, right: 40 }; // lost the line\n'
      + '}\n',
    challenge: 'Complete a full lap. Then see how fast it can go: raise the speeds without losing the line. '
      + 'What should the robot do when both sensors are off?',
    sim: {
      start: { x: 350, y: 150, a: -PI / 2 },
      walls: [],
      track: { cx: 200, cy: 150, rx: 150, ry: 95 },
    },
    build: buildLoop,
  },
  {
    id: 'r5',
    title: 'Robot arm kinematics',
    goal: 'Control a two-joint arm, then let math aim it for you.',
    explain: '<p>A robot arm is a chain of <b>links</b> joined by motorised <b>joints</b>, like the parent and '
      + 'child objects of the 3D track. This one has a shoulder and an elbow.</p>'
      + '<p><b>Forward kinematics</b>: you choose the joint angles and math tells you where the hand ends up. '
      + 'Try it with the sliders.</p>'
      + '<p><b>Inverse kinematics</b>: you choose where the hand should go and math works out the angles. '
      + 'Switch to "Tap a target" to try it; the arm uses the law of cosines from trigonometry.</p>'
      + '<p>Most targets can be reached two ways, elbow up or elbow down. Flip elbow shows both.</p>',
    challenge: 'In Sliders mode, move the shoulder and elbow until the gripper touches the star. Then switch '
      + 'modes and tap to see how quickly inverse kinematics solves it.',
    build: buildArm,
  },
];
