
// 3D animation lessons, a1 to a6, in play order. Each is played in the 3D viewport,
// whose scene its setup fills (basics.js, motion.js, scenes.js).

import { setupShapes, setupTransform } from './basics.js';
import { setupKeyframes, setupLiveCode } from './motion.js';
import { setupFamily, setupLight } from './scenes.js';

export const ANIMATION_LESSONS = [
  {
    id: 'a1',
    title: 'Scene, camera, mesh',
    goal: 'Learn the three things every 3D picture needs.',
    explain: '<p>Every 3D picture is made of three parts:</p>'
      + '<ul><li>a <b>scene</b>: the world that holds everything,</li>'
      + '<li>a <b>camera</b>: the eye that looks into that world,</li>'
      + '<li><b>meshes</b>: the objects you see.</li></ul>'
      + '<p>A mesh is a <b>geometry</b> (its shape, built from tiny flat triangles) plus a '
      + '<b>material</b> (how its surface looks). Switch to <code>Wireframe</code> to see the triangles: '
      + 'even a smooth sphere is really hundreds of flat pieces.</p>',
    challenge: 'Look at every shape in <b>Wireframe</b> mode. Which one is built from the most triangles? '
      + 'When you have explored them all, mark the lesson complete.',
    setup: setupShapes,
  },
  {
    id: 'a2',
    title: 'Move, turn, scale',
    goal: 'Control where an object is, which way it faces and how big it is.',
    explain: '<p>Every object has three <b>transforms</b>:</p>'
      + '<ul><li><b>position</b>: where it is, as x, y and z,</li>'
      + '<li><b>rotation</b>: which way it faces, turned around each axis,</li>'
      + '<li><b>scale</b>: how big it is.</li></ul>'
      + '<p>The coloured lines are the axes: <b class="ax-x">red is X</b> (left and right), '
      + '<b class="ax-y">green is Y</b> (up and down) and <b class="ax-z">blue is Z</b> (toward you and away).</p>'
      + '<p>The sliders turn in degrees, but code uses <b>radians</b>: 180 degrees is pi, about 3.14.</p>',
    challenge: 'Make the cube sit on the grid <b>2 units to the right</b>, tipped <b>45° forward</b> '
      + 'and <b>twice as big</b>. Watch the code change as you go.',
    setup: setupTransform,
  },
  {
    id: 'a3',
    title: 'Animation is change over time',
    goal: 'Write code that moves an object every frame.',
    explain: '<p>Animation is a trick of the eye: the computer draws about 60 pictures every second, '
      + 'each a little different, and you see motion.</p>'
      + '<p>The code below runs once per frame. <code>t</code> is the time in seconds since the start and '
      + '<code>obj</code> is the object. <code>Math.sin(t)</code> swings smoothly between -1 and 1, '
      + 'which is just right for bouncing and swaying.</p>'
      + '<p>Edit the code and the object changes while you type.</p>',
    challenge: 'Make the object <b>spin and bounce at the same time</b>. Then make it change colour with '
      + '<code>obj.material.color.setHSL(t % 1, 0.7, 0.55)</code>.',
    setup: setupLiveCode,
  },
  {
    id: 'a4',
    title: 'Keyframes and easing',
    goal: 'Set key poses and let the computer fill in the frames between.',
    explain: '<p>Animators set <b>keyframes</b>: important poses at chosen times. The computer fills in '
      + 'the frames between them; this is called <b>tweening</b>.</p>'
      + '<p><b>Easing</b> changes the speed along the way. Real things speed up and slow down, which '
      + 'classic hand-drawn animators called <b>slow in and slow out</b>.</p>'
      + '<p>The graph shows time going across and progress going up. A straight line means a constant speed.</p>',
    challenge: 'Compare all four easings. Which one feels like a <b>dropped ball</b>, and which like a '
      + '<b>cartoon character skidding to a stop</b>? Then drag the <b>Timeline</b> slider to scrub '
      + 'through the motion frame by frame.',
    setup: setupKeyframes,
  },
  {
    id: 'a5',
    title: 'Light and materials',
    goal: 'See how light direction and surface type change the look.',
    explain: '<p>Light is what makes 3D look solid: the side facing the light is bright, the far side is dark, '
      + 'and objects cast <b>shadows</b>. The glowing dot shows where the light is.</p>'
      + '<ul><li><b>Roughness</b> 0 is glossy like plastic; 1 is matte like chalk.</li>'
      + '<li><b>Metalness</b>: metal mostly reflects what is around it. With an empty world around it, a fully '
      + 'metal object looks dark. That is correct, and it is why 3D artists add environment lighting.</li>'
      + '<li><b>Ambient</b> light is soft light from every direction that keeps shadows from going pure black.</li></ul>',
    challenge: 'Make a <b>sunset</b>: move the light low on one side, make it a warm orange, turn the ambient '
      + 'light low, and notice how long the shadows get.',
    setup: setupLight,
  },
  {
    id: 'a6',
    title: 'Parents and children',
    goal: 'Link objects so they move together, like a skeleton.',
    explain: '<p>Objects can be <b>parents</b> of other objects. A <b>child</b> moves, turns and scales with its '
      + 'parent, on top of its own motion. A chain of parents and children is a <b>hierarchy</b>.</p>'
      + '<p>Here the Moon is a child of the Earth, and the Earth hangs off an invisible pivot at the Sun: '
      + 'turning the pivot carries the Earth around its orbit, and the Moon comes along.</p>'
      + '<p>Character animators rig bodies the same way: hand, forearm, upper arm, shoulder. '
      + 'In the Robotics world you will build a robot arm like this.</p>',
    challenge: 'Set <b>Earth orbit</b> to 0 and watch the Moon keep circling. Then make the Earth bigger: '
      + 'why does the Moon\'s orbit grow too?',
    setup: setupFamily,
  },
];
