// Free names of an ES module: the identifiers it reads or writes that no declaration
// in the module (at any depth) provides: imports it forgot, or the browser's globals.
export function freeNames(ast) {
  const free = new Set();
  const FN = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);
  function patNames(p, out) {
    if (!p) return out;
    if (p.type === 'Identifier') out.push(p.name);
    else if (p.type === 'ObjectPattern') p.properties.forEach((q) => patNames(q.type === 'RestElement' ? q.argument : q.value, out));
    else if (p.type === 'ArrayPattern') p.elements.forEach((e) => patNames(e, out));
    else if (p.type === 'RestElement') patNames(p.argument, out);
    else if (p.type === 'AssignmentPattern') patNames(p.left, out);
    return out;
  }
  // var declarations hoisted to a function (or module) body, not entering nested functions
  function hoistedVars(node, out) {
    if (!node || typeof node.type !== 'string') return;
    if (FN.has(node.type)) return;
    if (node.type === 'VariableDeclaration' && node.kind === 'var') node.declarations.forEach((d) => patNames(d.id, out));
    for (const k of Object.keys(node)) {
      const v = node[k];
      if (Array.isArray(v)) v.forEach((c) => c && typeof c.type === 'string' && hoistedVars(c, out));
      else if (v && typeof v.type === 'string' && k !== 'id') hoistedVars(v, out);
    }
  }
  function blockDecls(stmts) {
    const out = [];
    for (const s of stmts) {
      let d = s;
      if (s.type === 'ExportNamedDeclaration' || s.type === 'ExportDefaultDeclaration') d = s.declaration;
      if (!d) continue;
      if (d.type === 'VariableDeclaration' && d.kind !== 'var') d.declarations.forEach((x) => patNames(x.id, out));
      if ((d.type === 'FunctionDeclaration' || d.type === 'ClassDeclaration') && d.id) out.push(d.id.name);
      if (s.type === 'ImportDeclaration') s.specifiers.forEach((sp) => out.push(sp.local.name));
    }
    return out;
  }
  function declared(scopes, name) { return scopes.some((s) => s.has(name)); }
  function visit(node, scopes, parent, key) {
    if (!node || typeof node.type !== 'string') return;
    switch (node.type) {
      case 'Identifier':
        if (parent && parent.type === 'MemberExpression' && key === 'property' && !parent.computed) return;
        if (parent && (parent.type === 'Property' || parent.type === 'MethodDefinition' || parent.type === 'PropertyDefinition') && key === 'key' && !parent.computed) return;
        if (parent && (parent.type === 'LabeledStatement' || parent.type === 'BreakStatement' || parent.type === 'ContinueStatement')) return;
        if (parent && (parent.type === 'ImportSpecifier' || parent.type === 'ExportSpecifier')) return;
        if (parent && parent.type === 'MetaProperty') return;
        if (!declared(scopes, node.name)) free.add(node.name);
        return;
      case 'Program': {
        const s = new Set([...blockDecls(node.body), ...hoistedVars(node, []) || []]);
        const v = []; hoistedVars(node, v); v.forEach((n) => s.add(n));
        node.body.forEach((c) => visit(c, [...scopes, s], node, 'body'));
        return;
      }
      case 'FunctionDeclaration': case 'FunctionExpression': case 'ArrowFunctionExpression': {
        const s = new Set();
        if (node.type === 'FunctionExpression' && node.id) s.add(node.id.name);
        node.params.forEach((p) => patNames(p, []).forEach((n) => s.add(n)));
        if (node.type !== 'ArrowFunctionExpression') s.add('arguments');
        const v = []; hoistedVars(node.body, v); v.forEach((n) => s.add(n));
        if (node.body.type === 'BlockStatement') blockDecls(node.body.body).forEach((n) => s.add(n));
        const inner = [...scopes, s];
        node.params.forEach((p) => visitPattern(p, inner));
        if (node.body.type === 'BlockStatement') node.body.body.forEach((c) => visit(c, inner, node.body, 'body'));
        else visit(node.body, inner, node, 'body');
        return;
      }
      case 'ClassDeclaration': case 'ClassExpression': {
        const s = new Set(node.id ? [node.id.name] : []);
        if (node.superClass) visit(node.superClass, scopes, node, 'superClass');
        visit(node.body, [...scopes, s], node, 'body');
        return;
      }
      case 'BlockStatement': case 'StaticBlock': {
        const s = new Set(blockDecls(node.body));
        node.body.forEach((c) => visit(c, [...scopes, s], node, 'body'));
        return;
      }
      case 'SwitchStatement': {
        visit(node.discriminant, scopes, node, 'discriminant');
        const s = new Set(blockDecls(node.cases.flatMap((c) => c.consequent)));
        node.cases.forEach((c) => { if (c.test) visit(c.test, [...scopes, s], c, 'test'); c.consequent.forEach((x) => visit(x, [...scopes, s], c, 'consequent')); });
        return;
      }
      case 'ForStatement': case 'ForInStatement': case 'ForOfStatement': {
        const init = node.init || node.left;
        const s = new Set(init && init.type === 'VariableDeclaration' && init.kind !== 'var' ? init.declarations.flatMap((d) => patNames(d.id, [])) : []);
        const inner = [...scopes, s];
        for (const k of ['init', 'test', 'update', 'left', 'right', 'body']) if (node[k]) visit(node[k], inner, node, k);
        return;
      }
      case 'CatchClause': {
        const s = new Set(node.param ? patNames(node.param, []) : []);
        visit(node.body, [...scopes, s], node, 'body');
        return;
      }
      case 'VariableDeclarator':
        visitPattern(node.id, scopes);
        if (node.init) visit(node.init, scopes, node, 'init');
        return;
      case 'ImportDeclaration':
        return;
    }
    for (const k of Object.keys(node)) {
      const v = node[k];
      if (Array.isArray(v)) v.forEach((c) => c && typeof c.type === 'string' && visit(c, scopes, node, k));
      else if (v && typeof v.type === 'string') visit(v, scopes, node, k);
    }
  }
  // Declaration patterns: only default values and computed keys are references.
  function visitPattern(p, scopes) {
    if (!p) return;
    if (p.type === 'AssignmentPattern') { visitPattern(p.left, scopes); visit(p.right, scopes, p, 'right'); }
    else if (p.type === 'ObjectPattern') p.properties.forEach((q) => { if (q.type === 'RestElement') visitPattern(q.argument, scopes); else { if (q.computed) visit(q.key, scopes, q, 'key'); visitPattern(q.value, scopes); } });
    else if (p.type === 'ArrayPattern') p.elements.forEach((e) => visitPattern(e, scopes));
    else if (p.type === 'RestElement') visitPattern(p.argument, scopes);
  }
  visit(ast, [], null, null);
  return free;
}
