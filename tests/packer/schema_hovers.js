// The schema in the JSON language service that VS Code uses (the npm package
// vscode-json-languageservice): hovering over any key of the given descriptions shows that
// property's own description, never the text of a definition that properties share, and a word
// of "remove" shows its own text. Exits 77 (skipped) when the package is not installed.
//
//   NODE_PATH=<node_modules> node schema_hovers.js <schema> <description.json>...
const fs = require('fs');
let service, textDocument;
try {
  service = require('vscode-json-languageservice');
  textDocument = require('vscode-languageserver-textdocument');
} catch (e) {
  console.log('schema hovers: vscode-json-languageservice is not installed; skipped');
  process.exit(77);
}
const [schemaPath, ...files] = process.argv.slice(2);
const schemaText = fs.readFileSync(schemaPath, 'utf8');
const schema = JSON.parse(schemaText);
// Every schema that a description names is this one.
const ls = service.getLanguageService({
  schemaRequestService: async () => schemaText,
  workspaceContext: { resolveRelativePath: () => 'file:///description.schema.json' },
});
ls.configure({ schemas: [{ uri: 'file:///description.schema.json', fileMatch: ['*.json'], schema }] });
// The texts of the definitions that a described value also takes, through $ref, anyOf, oneOf
// or allOf: none of them may show in place of the value's own description.
const shared = new Set();
const takes = (node, seen) => {
  for (const key of ['anyOf', 'oneOf', 'allOf']) (node[key] || []).forEach(b => takes(b, seen));
  if (node.$ref && !seen.has(node.$ref)) {
    seen.add(node.$ref);
    const target = schema.$defs[node.$ref.replace('#/$defs/', '')];
    const text = target.description || target.$comment;
    if (text) shared.add(text);
    takes(target, seen);
  }
};
const walk = node => {
  if (Array.isArray(node)) return node.forEach(walk);
  if (!node || typeof node !== 'object') return;
  if (node.description) takes(node, new Set());
  Object.values(node).forEach(walk);
};
walk(schema);
const failures = [];
let hovers = 0;

const hoverText = async (doc, json, offset) => {
  const hover = await ls.doHover(doc, doc.positionAt(offset), json);
  if (!hover) return '';
  const contents = Array.isArray(hover.contents) ? hover.contents : [hover.contents];
  // Markdown escapes punctuation with backslashes; the texts are compared without them.
  return contents.map(c => (typeof c === 'string' ? c : c.value)).join(' ').replace(/\\/g, '');
};

(async () => {
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8');
    const doc = textDocument.TextDocument.create('file:///' + file.replace(/.*[\\/]/, ''), 'json', 1, text);
    const json = ls.parseJSONDocument(doc);
    const visit = async (node, pointer) => {
      if (node && node.type === 'object') {
        for (const property of node.properties) {
          const at = pointer + '/' + property.keyNode.value;
          const shown = await hoverText(doc, json, property.keyNode.offset + 1);
          ++hovers;
          if (!shown && !/\/text\/-?[0-9]+$/.test(at)) failures.push(`${file} ${at}: no hover`);
          for (const comment of shared) {
            if (shown.includes(comment)) failures.push(`${file} ${at}: shows "${comment}"`);
          }
          const value = property.valueNode;
          if (property.keyNode.value === 'remove' && value && value.type === 'string') {
            const word = await hoverText(doc, json, value.offset + 1);
            if (!word.includes('`' + value.value + '`: Flags')) {
              failures.push(`${file} ${at}: the word's hover lacks its text: ${word}`);
            }
          }
          await visit(value, at);
        }
      } else if (node && node.type === 'array') {
        for (let i = 0; i < node.items.length; ++i) await visit(node.items[i], pointer + '/' + i);
      }
    };
    await visit(json.root, '');
  }
  for (const failure of failures) console.log(failure);
  console.log(`schema hovers: ${hovers} keys in ${files.length} descriptions: ` +
              (failures.length ? 'failed' : 'passed'));
  process.exit(failures.length ? 1 : 0);
})();
