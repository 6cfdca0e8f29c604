// a3's model: the stand-in for `obj` that live code moves inside the realm's worker, and
// the pose read back from it, which the page copies onto its own mesh. liveHost goes into
// the worker's source as text, so it uses only its own names; the stand-in has what the
// lesson's code reaches (position, rotation and scale with x, y, z and set, the
// material's colour with set, setHex, setRGB, setHSL and setStyle), as three.js has them.

export function liveHost() {
  var REST = [1, 0x8a / 255, 0x3d / 255]; // the box's orange
  var noop = function () { return 0; };
  function Vec(x, y, z) { this.x = x; this.y = y; this.z = z; }
  Vec.prototype.set = function (x, y, z) { this.x = x; this.y = y; this.z = z; return this; };
  Vec.prototype.setScalar = function (s) { return this.set(s, s, s); };
  Vec.prototype.setX = function (v) { this.x = v; return this; };
  Vec.prototype.setY = function (v) { this.y = v; return this; };
  Vec.prototype.setZ = function (v) { this.z = v; return this; };
  Vec.prototype.copy = function (v) { return this.set(v.x, v.y, v.z); };
  Vec.prototype.add = function (v) { return this.set(this.x + v.x, this.y + v.y, this.z + v.z); };
  Vec.prototype.addScalar = function (s) { return this.set(this.x + s, this.y + s, this.z + s); };
  Vec.prototype.multiplyScalar = function (s) { return this.set(this.x * s, this.y * s, this.z * s); };
  function hue(p, q, t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1 / 6) return p + (q - p) * 6 * t;
    if (t < 1 / 2) return q;
    if (t < 2 / 3) return p + (q - p) * 6 * (2 / 3 - t);
    return p;
  }
  function Colour() { this.setRGB(REST[0], REST[1], REST[2]); }
  Colour.prototype.isColor = true;
  Colour.prototype.setRGB = function (r, g, b) { this.r = r; this.g = g; this.b = b; this.style = null; return this; };
  Colour.prototype.setHex = function (hex) {
    var n = Math.floor(hex);
    return this.setRGB((n >> 16 & 255) / 255, (n >> 8 & 255) / 255, (n & 255) / 255);
  };
  Colour.prototype.setHSL = function (h, s, l) {
    h = ((h % 1) + 1) % 1;
    s = Math.max(0, Math.min(1, s));
    l = Math.max(0, Math.min(1, l));
    if (s === 0) return this.setRGB(l, l, l);
    var p = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    var q = 2 * l - p;
    return this.setRGB(hue(q, p, h + 1 / 3), hue(q, p, h), hue(q, p, h - 1 / 3));
  };
  // '#rgb' and '#rrggbb' here; any other style (a colour's name, rgb()) the page's
  // three.js reads.
  Colour.prototype.setStyle = function (style) {
    var m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(String(style));
    if (m && m[1].length === 6) return this.setHex(parseInt(m[1], 16));
    if (m) return this.setHex(parseInt(m[1].replace(/(.)/g, '$1$1'), 16));
    this.style = String(style);
    return this;
  };
  Colour.prototype.set = function (v) {
    if (v && v.isColor) return this.setRGB(v.r, v.g, v.b);
    if (typeof v === 'number') return this.setHex(v);
    if (typeof v === 'string') return this.setStyle(v);
    return this;
  };
  Colour.prototype.copy = Colour.prototype.set;
  Colour.prototype.getHex = function () {
    var c = function (v) { return Math.max(0, Math.min(255, Math.round(v * 255))); };
    return c(this.r) << 16 | c(this.g) << 8 | c(this.b);
  };
  Colour.prototype.getHexString = function () { return ('000000' + this.getHex().toString(16)).slice(-6); };

  // position, rotation and scale cannot be replaced, as on a three.js object.
  var obj = {};
  Object.defineProperties(obj, {
    position: { value: new Vec(0, 0, 0), enumerable: true },
    rotation: { value: new Vec(0, 0, 0), enumerable: true },
    scale: { value: new Vec(1, 1, 1), enumerable: true },
  });
  var material = { color: new Colour() };
  function rest() {
    obj.position.set(0, 0, 0);
    obj.rotation.set(0, 0, 0);
    obj.scale.set(1, 1, 1);
    obj.visible = true;
    obj.material = material;
    if (!(material.color instanceof Colour)) material.color = new Colour();
    material.color.setRGB(REST[0], REST[1], REST[2]);
  }
  function num(v) { return Number(v); }
  return {
    args: function (t) {
      rest();
      return [obj, t, noop, noop, noop];
    },
    // Read through whatever the code left there: a broken record is the call's error.
    result: function () {
      var c = obj.material.color;
      return {
        position: [num(obj.position.x), num(obj.position.y), num(obj.position.z)],
        rotation: [num(obj.rotation.x), num(obj.rotation.y), num(obj.rotation.z)],
        scale: [num(obj.scale.x), num(obj.scale.y), num(obj.scale.z)],
        color: [num(c.r), num(c.g), num(c.b)],
        style: typeof c.style === 'string' ? c.style : null,
        visible: obj.visible !== false,
      };
    },
  };
}

export const LIVE_HOST = String(liveHost);

// Copies a pose from the worker onto the page's mesh and its material.
export function poseOnto(mesh, mat, pose) {
  mesh.position.fromArray(pose.position);
  mesh.rotation.set(pose.rotation[0], pose.rotation[1], pose.rotation[2]);
  mesh.scale.fromArray(pose.scale);
  mat.color.setRGB(pose.color[0], pose.color[1], pose.color[2]);
  if (pose.style) mat.color.setStyle(pose.style);
  mesh.visible = pose.visible;
}
