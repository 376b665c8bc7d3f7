import { ago, el } from './dom.js';

const LEVEL_MARK = { warn: 'WARN', alarm: 'ALARM' };

// The values of the newest beacons, page by page as the window groups them, and above them
// when they were heard.
export class NowView {
  constructor(pagesNode, heardNode) {
    this.pagesNode = pagesNode;
    this.heardNode = heardNode;
    this.cells = new Map();
    this.latest = null;
    this.receivedAt = 0;
  }

  show(latest) {
    if (this.cells.size === 0) this.build(latest);
    this.latest = latest;
    this.receivedAt = performance.now();
    for (const value of latest.channels) this.showValue(value);
    this.tick();
  }

  build(latest) {
    const pages = latest.pages.map((page) => {
      const rows = page.channels.map((channel) => {
        const info = latest.channels[channel];
        const value = el('span', { class: 'value', 'data-channel': channel });
        const mark = el('span', { class: 'mark' });
        this.cells.set(channel, { value, mark });
        return el('div', { class: 'cell' },
          el('span', { class: 'caption' }, info.caption),
          el('span', { class: 'reading' }, value, mark),
          el('span', { class: 'unit' }, info.unit));
      });
      return el('section', { class: 'page' }, el('h3', {}, page.title), el('div', { class: 'grid' }, ...rows));
    });
    this.pagesNode.replaceChildren(...pages);
  }

  showValue(value) {
    const cell = this.cells.get(value.channel);
    if (!cell) return;
    cell.value.textContent = value.text ?? '';
    const level = value.level === 'warn' || value.level === 'alarm' ? value.level : null;
    if (level) cell.value.setAttribute('data-level', level);
    else cell.value.removeAttribute('data-level');
    cell.mark.textContent = level ? LEVEL_MARK[level] : '';
    cell.value.title = value.limit || '';
  }

  // Redraws the "heard" lines with the time moved on since the answer came.
  tick() {
    const latest = this.latest;
    if (!latest) return;
    const now = latest.now.seconds + (performance.now() - this.receivedAt) / 1000;
    const times = latest.kinds.filter((kind) => kind.time).map((kind) => kind.time.seconds);
    const newest = times.length ? Math.max(...times) : null;
    const quiet = newest === null || now - newest > latest.noBeaconMinutes * 60;
    const lines = latest.kinds.map((kind) => this.heardLine(kind, now));
    if (quiet) {
      const text = newest === null
        ? 'No beacon in the archive yet.'
        : `Warning: no beacon heard for ${ago(now - newest).replace(' ago', '')} (more than ${latest.noBeaconMinutes} min).`;
      lines.unshift(el('p', { class: 'quiet', role: 'alert' }, text));
    }
    this.heardNode.replaceChildren(...lines);
  }

  heardLine(kind, now) {
    if (!kind.time) return el('p', { class: 'kind-line' }, `Kind ${kind.kind}: no beacon yet`);
    // The stations' names are theirs (callsigns, a recording's path): text, and wrapped
    // anywhere so that a long one stays inside the line.
    const stations = kind.stations ?? [];
    const heard = stations.length
      ? ['heard by ', el('span', { class: 'stations' }, stations.join(', '))]
      : [kind.receptions === 1 ? 'heard once' : `heard ${kind.receptions} times`];
    return el('p', { class: 'kind-line', 'data-kind': kind.kind },
      el('strong', {}, `Kind ${kind.kind}`), ' ',
      el('time', { datetime: `${kind.time.utc.replace(' ', 'T')}Z` }, `${kind.time.utc} UTC`),
      ' · ', ...heard, ' · ', el('span', { class: 'age' }, ago(now - kind.time.seconds)));
  }
}
