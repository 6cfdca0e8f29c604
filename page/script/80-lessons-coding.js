// Coding lessons, c1 to c6, in play order. The coding lab fills in the rest of each record.
const CODING_LESSONS = [
  { id: 'c1', title: 'Your first program' },
  { id: 'c2', title: 'Variables and math' },
  { id: 'c3', title: 'Making decisions' },
  { id: 'c4', title: 'Loops' },
  { id: 'c5', title: 'Functions' },
  { id: 'c6', title: 'Lists (arrays)' },
];
