// What a higher layer hands down once at boot (the catalogue, the backdrop, the parser):
// handed over again with other values, it throws, so a second wiring is seen at once
// rather than silently replacing the first. The same values again change nothing.

export function handOver(name, ...defaults) {
  let values = defaults;
  let given = false;
  return {
    give(...next) {
      const same = next.length === values.length && next.every((v, k) => v === values[k]);
      if (given && !same) throw new Error(name + ' is handed over once, at boot.');
      values = next;
      given = true;
    },
    // The k-th value handed over (the default before).
    get(k = 0) {
      return values[k];
    },
  };
}
