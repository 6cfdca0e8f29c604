// Level catalogue (placeholder until it lands).
const TRACKS = { coding: {}, animation: {}, robotics: {} };
