// What the charts show lives in the address, so a link or a bookmark shows the same chart:
// ?c=3,5&r=24h, or ?c=3&r=custom&from=...&to=... with times as the archive tool takes them.
export const RANGES = ['pass', '24h', '7d', 'all', 'custom'];
export const MOST_CHARTS = 4;

export function readChoice(search = window.location.search) {
  const parameters = new URLSearchParams(search);
  const channels = (parameters.get('c') ?? '5')
    .split(',')
    .map((text) => Number.parseInt(text, 10))
    .filter((channel) => Number.isInteger(channel) && channel >= 0 && channel <= 83)
    .slice(0, MOST_CHARTS);
  const range = RANGES.includes(parameters.get('r')) ? parameters.get('r') : 'pass';
  return { channels, range, from: parameters.get('from') ?? '', to: parameters.get('to') ?? '' };
}

export function writeChoice(choice) {
  const parameters = new URLSearchParams();
  parameters.set('c', choice.channels.join(','));
  parameters.set('r', choice.range);
  if (choice.range === 'custom') {
    parameters.set('from', choice.from);
    parameters.set('to', choice.to);
  }
  const address = `${window.location.pathname}?${parameters}${window.location.hash}`;
  if (address !== `${window.location.pathname}${window.location.search}${window.location.hash}`) {
    window.history.replaceState(null, '', address);
  }
}

// The UTC range a preset shows: it ends at the newest beacon of the kinds on view, so an
// archive of last month's passes still shows something. null for everything.
export function presetRange(choice, latest) {
  if (choice.range === 'custom') return { from: choice.from, to: choice.to };
  const kinds = new Set(choice.channels.map((channel) => (channel < 36 ? 0 : 1)));
  const heard = latest.kinds.filter((kind) => kinds.has(kind.kind) && kind.time);
  if (choice.range === 'all' || heard.length === 0) return null;
  const last = Math.max(...heard.map((kind) => kind.time.seconds)) + 1;
  const span = { pass: null, '24h': 86400, '7d': 7 * 86400 }[choice.range];
  const from = span === null ? Math.min(...heard.map((kind) => kind.lastPassStart.seconds)) : last - span;
  return { from: isoText(from), to: isoText(last) };
}

function isoText(seconds) {
  return `${new Date(seconds * 1000).toISOString().slice(0, 19)}Z`;
}
