// The lint of the page's scripts and of the browser check, run by .ci/web with
// the eslint pinned in web/check/package-lock.json:
//   build/web/check/node_modules/.bin/eslint --config web/eslint.config.mjs web
// A small rule set of its own: mistakes (undefined or unused names, a name
// used before it is declared, == where === is meant) rather than taste, which
// the code's own style keeps.
const mistakes = {
  "no-undef": "error",
  "no-unused-vars": ["error", { caughtErrors: "none" }],
  "no-use-before-define": ["error", { functions: false, variables: true }],
  "no-redeclare": "error",
  "no-shadow": "error",
  "no-var": "error",
  "prefer-const": "error",
  eqeqeq: "error",
  "no-implicit-globals": "error",
  "no-unreachable": "error",
  "no-fallthrough": "error",
  "no-dupe-keys": "error",
  "no-self-assign": "error",
  "no-unsafe-finally": "error",
  "no-empty": ["error", { allowEmptyCatch: true }],
  "no-constant-condition": ["error", { checkLoops: false }],
  "no-async-promise-executor": "error",
  "no-await-in-loop": "off",
};

const readOnly = (names) => Object.fromEntries(names.map((name) => [name, "readonly"]));

const browser = readOnly([
  "window", "document", "location", "history", "navigator", "performance", "console",
  "matchMedia", "innerWidth", "innerHeight", "requestAnimationFrame", "setTimeout",
  "clearTimeout", "URL", "URLSearchParams", "WebAssembly", "fetch", "btoa",
  "AudioContext", "AudioWorkletNode", "getComputedStyle", "ResizeObserver", "KeyboardEvent",
  "Uint8Array", "Int32Array",
]);

export default [
  {
    files: ["page/vorla-page.js", "page/vorla-inspector.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      // createVorla: the module's loader (vorla.js), loaded just before.
      globals: { ...browser, createVorla: "readonly" },
    },
    rules: mistakes,
  },
  {
    files: ["page/vorla-audio.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      // The audio worklet's own scope.
      globals: readOnly(["AudioWorkletProcessor", "registerProcessor", "currentFrame", "sampleRate"]),
    },
    rules: mistakes,
  },
  {
    files: ["check/*.mjs", "eslint.config.mjs"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      // The check runs under node; the functions it hands to the page run there.
      globals: {
        ...readOnly(["process", "console", "setTimeout", "Buffer"]),
        ...browser,
      },
    },
    rules: mistakes,
  },
];
