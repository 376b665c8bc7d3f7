import { el, svg } from './dom.js';

const HEIGHT = 220;
const MARGIN = { left: 64, right: 12, top: 12, bottom: 28 };

// One channel over UTC as an SVG: the decimated series from /api/chart with a break where the
// archive was silent longer than the gap, and the channel's limit lines.
export function drawChart(answer, width) {
  const plot = { w: Math.max(100, width - MARGIN.left - MARGIN.right), h: HEIGHT - MARGIN.top - MARGIN.bottom };
  const from = answer.from.seconds;
  const to = answer.to.seconds;
  const [low, high] = valueRange(answer);
  const x = (t) => MARGIN.left + ((t - from) / Math.max(1, to - from)) * plot.w;
  const y = (v) => MARGIN.top + (1 - (v - low) / (high - low)) * plot.h;
  const root = svg('svg', { viewBox: `0 0 ${width} ${HEIGHT}`, width, height: HEIGHT, class: 'chart', role: 'img' });
  root.append(svg('rect', { x: MARGIN.left, y: MARGIN.top, width: plot.w, height: plot.h, class: 'plot' }));
  for (const tick of ticks(low, high, 5)) {
    root.append(svg('line', { x1: MARGIN.left, x2: MARGIN.left + plot.w, y1: y(tick), y2: y(tick), class: 'grid' }));
    root.append(label(MARGIN.left - 6, y(tick) + 5, tick.toLocaleString('en', { maximumFractionDigits: 3 }), 'end'));
  }
  for (const tick of timeTicks(from, to, Math.max(2, Math.floor(plot.w / 170)))) {
    root.append(svg('line', { x1: x(tick), x2: x(tick), y1: MARGIN.top, y2: MARGIN.top + plot.h, class: 'grid' }));
    root.append(label(x(tick), HEIGHT - 8, timeLabel(tick, to - from), 'middle'));
  }
  for (const [level, range] of Object.entries(answer.limits)) {
    for (const bound of [range?.low, range?.high]) {
      if (bound === null || bound === undefined || bound < low || bound > high) continue;
      root.append(svg('line', { x1: MARGIN.left, x2: MARGIN.left + plot.w, y1: y(bound), y2: y(bound), class: `limit ${level}` }));
    }
  }
  root.append(svg('path', { d: seriesPath(answer, x, y), class: 'series' }));
  return root;
}

export function chartPanel(answer, width) {
  const unit = answer.unit ? ` (${answer.unit})` : '';
  const counted = `${answer.beaconsInRange} beacons`;
  const panel = el('figure', { class: 'chart-panel', 'data-chart-channel': answer.channel },
    el('figcaption', {}, el('strong', {}, `${answer.caption}${unit}`), ` · channel ${answer.channel} · ${counted}`));
  panel.append(answer.times.length ? drawChart(answer, width) : el('p', { class: 'empty' }, 'No beacon in this range.'));
  return panel;
}

function seriesPath(answer, x, y) {
  let path = '';
  for (let i = 0; i < answer.times.length; i += 1) {
    const gap = i === 0 || answer.times[i] - answer.times[i - 1] > answer.gapSeconds;
    path += `${gap ? 'M' : 'L'}${x(answer.times[i]).toFixed(1)},${y(answer.values[i]).toFixed(1)}`;
    if (gap && (i + 1 === answer.times.length || answer.times[i + 1] - answer.times[i] > answer.gapSeconds)) {
      path += 'h1'; // a lone beacon between two gaps still shows as a dot
    }
  }
  return path;
}

function valueRange(answer) {
  let low = Math.min(...answer.values);
  let high = Math.max(...answer.values);
  if (!Number.isFinite(low)) [low, high] = [0, 1];
  if (low === high) [low, high] = [low - 1, high + 1];
  const pad = (high - low) * 0.05;
  return [low - pad, high + pad];
}

function ticks(low, high, count) {
  const step = niceStep((high - low) / count);
  const out = [];
  for (let tick = Math.ceil(low / step) * step; tick <= high; tick += step) out.push(Number(tick.toPrecision(12)));
  return out;
}

function niceStep(raw) {
  const power = 10 ** Math.floor(Math.log10(raw));
  const fraction = raw / power;
  return (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * power;
}

function timeTicks(from, to, count) {
  const steps = [60, 300, 600, 1800, 3600, 3 * 3600, 6 * 3600, 86400, 7 * 86400, 30 * 86400, 365 * 86400];
  const step = steps.find((s) => (to - from) / s <= count) ?? steps[steps.length - 1];
  const out = [];
  for (let tick = Math.ceil(from / step) * step; tick < to; tick += step) out.push(tick);
  return out;
}

function timeLabel(seconds, span) {
  const text = new Date(seconds * 1000).toISOString();
  return span <= 86400 ? text.slice(11, 16) : span <= 7 * 86400 ? `${text.slice(5, 10)} ${text.slice(11, 16)}` : text.slice(0, 10);
}

function label(xAt, yAt, text, anchor) {
  const node = svg('text', { x: xAt, y: yAt, 'text-anchor': anchor, class: 'tick' });
  node.textContent = text;
  return node;
}
