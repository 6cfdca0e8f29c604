// The stars just earned fly from the result card up to the heads-up bar's XP counter,
// which is lifted over the level while they fly. Nothing moves under reduced motion.

const FLIGHT_MS = 800;
const FLIGHT_GAP_MS = 140;

export function flyStars(onEachStar) {
  const stars = [...document.querySelectorAll('#resStars span.on')];
  const target = document.getElementById('gXp')?.closest('.pill');
  const still = typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
  stars.forEach((_, k) => setTimeout(() => onEachStar(k), k * FLIGHT_GAP_MS));
  if (still || !target || !stars.length || typeof Element.prototype.animate !== 'function') return;
  document.body.classList.add('hud-up');
  const to = target.getBoundingClientRect();
  const flights = stars.map((star, k) => {
    const from = star.getBoundingClientRect();
    const bird = star.cloneNode(true);
    bird.className = 'flystar';
    bird.setAttribute('aria-hidden', 'true');
    Object.assign(bird.style, { left: from.left + 'px', top: from.top + 'px' });
    document.body.append(bird);
    const dx = to.left + to.width / 2 - (from.left + from.width / 2);
    const dy = to.top + to.height / 2 - (from.top + from.height / 2);
    const run = bird.animate([
      { transform: 'translate(0, 0) scale(1)', opacity: 1 },
      { transform: `translate(${dx}px, ${dy}px) scale(0.4)`, opacity: 0.9 },
    ], { duration: FLIGHT_MS, delay: k * FLIGHT_GAP_MS, easing: 'cubic-bezier(.5,-0.3,.7,1)', fill: 'forwards' });
    return run.finished.catch(() => {}).then(() => bird.remove());
  });
  Promise.all(flights).then(() => {
    document.body.classList.remove('hud-up');
    target.classList.remove('gotstars');
    void target.offsetWidth; // restarts the pulse
    target.classList.add('gotstars');
  });
}
