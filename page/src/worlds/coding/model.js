// The coding lab's model: how a check run's printed lines are judged.

const CHECK_ERROR = 'Your code has an error. Fix it, then check again. (\u22121 energy)';
const CHECK_PASS = 'Correct! Lesson complete.';

// The printed lines a check compares: with `tail`, only as many last lines as expected.
function pickLines(L, lines) {
  return L.tail ? lines.slice(Math.max(0, lines.length - L.expect.length)) : lines;
}

function isAnswerCorrect(expect, picked) {
  return picked.length === expect.length && picked.every((line, i) => line.trim() === expect[i].trim());
}

// The verdict on a finished check run: { pass, text } for the status line.
export function codingVerdict(L, lines, result) {
  if ('error' in result || result.timedOut) return { pass: false, text: CHECK_ERROR };
  const picked = pickLines(L, lines);
  if (isAnswerCorrect(L.expect, picked)) return { pass: true, text: CHECK_PASS };
  return {
    pass: false,
    text: 'Not yet (\u22121 energy). Expected: ' + L.expect.join(' / ')
      + '   Got: ' + (picked.length ? picked.join(' / ') : 'nothing'),
  };
}
