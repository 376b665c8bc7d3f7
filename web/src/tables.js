import { el, replaceRows } from './dom.js';

export function showAlarms(body, alarms) {
  const rows = alarms.map((alarm) => el('tr', { 'data-level': alarm.level },
    el('td', {}, alarm.time.utc),
    el('td', {}, `${alarm.caption} (${alarm.channel})`),
    el('td', { class: 'number' }, `${alarm.text}${alarm.unit ? ` ${alarm.unit}` : ''}`),
    el('td', {}, alarm.level === 'alarm' ? 'ALARM' : 'WARN'),
    el('td', {}, alarm.limit),
    el('td', { class: 'callsign' }, (alarm.stations ?? []).join(', '))));
  replaceRows(body, rows, 'No value outside its limits in the last week.', 6);
}

function place(location) {
  if (!location) return '';
  const latitude = Number(location.latitude);
  const longitude = Number(location.longitude);
  return `${Math.abs(latitude).toFixed(3)}° ${latitude < 0 ? 'S' : 'N'}, ${Math.abs(longitude).toFixed(3)}° ${longitude < 0 ? 'W' : 'E'}`;
}

export function showStations(body, stations) {
  const rows = stations.map((station) => el('tr', {},
    el('td', { class: 'callsign' }, station.station),
    el('td', { class: 'number' }, String(station.beacons)),
    el('td', { class: 'number' }, String(station.receptions)),
    el('td', {}, station.first?.utc ?? ''),
    el('td', {}, station.last?.utc ?? ''),
    el('td', {}, place(station.location))));
  replaceRows(body, rows, 'No station has submitted beacons yet.', 6);
}
