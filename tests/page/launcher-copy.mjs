// A small stand-in for the launcher's copy of the records, routed at /progress in a
// browser context: GET answers the stored document with its revision as the ETag, PUT
// stores a document only when If-Match names the current revision (412 otherwise), as
// the launcher does. refuse makes every PUT fail as a disk that cannot be written would.
export async function routeLauncherCopy(context, { doc = null } = {}) {
  const copy = { rev: doc === null ? 0 : 1, text: JSON.stringify(doc), puts: 0, conflicts: 0, refuse: false };
  const answer = (route, status, headers = {}, body = '') => route.fulfill({ status, headers, body });
  await context.route((url) => url.pathname === '/progress', async (route) => {
    const req = route.request();
    if (req.method() === 'GET') {
      return answer(route, 200, {
        'Content-Type': 'application/json', 'Cache-Control': 'no-store', ETag: `"${copy.rev}"`,
      }, copy.text);
    }
    if (req.method() !== 'PUT') return answer(route, 405, { Allow: 'GET, PUT' });
    const match = /^"(\d+)"$/.exec(req.headers()['if-match'] || '');
    if (!match) return answer(route, 428);
    if (copy.refuse) return answer(route, 507);
    if (Number(match[1]) !== copy.rev) {
      copy.conflicts++;
      return answer(route, 412, { ETag: `"${copy.rev}"` });
    }
    const body = req.postData() || '';
    if (Buffer.byteLength(body) > 1048576) return answer(route, 413);
    try {
      JSON.parse(body);
    } catch (e) {
      return answer(route, 400);
    }
    copy.rev++;
    copy.puts++;
    copy.text = body;
    return answer(route, 204, { ETag: `"${copy.rev}"` });
  });
  copy.records = () => JSON.parse(copy.text)?.records ?? null;
  return copy;
}
