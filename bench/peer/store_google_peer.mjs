// Times google-play-scraper, the most used Node Google Play scraper, on the answers that
// bench/store_google_versus generates, and prints its figures beside ours with the ratio.
//
//   node store_google_peer.mjs <path of store_google_versus>
//
// The peer's readers timed:
// - pages: its `scriptData.parse` (lib/utils/scriptData.js), which finds every AF_initDataCallback
//   block and JSON.parse's its data, as its app and search readers do first;
// - batchexecute: its reading of a length-prefixed answer as lib/list.js writes it
//   (`JSON.parse(html.split('\n')[3])`), then `JSON.parse` of each record's payload text, as every
//   one of its batchexecute readers does for the records it reads.
// Times are processor time per answer (process.cpuUsage), the median of timed rounds after a
// warm-up, measured the same way as store_google_versus measures ours.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const peerRoot = new URL('./node_modules/google-play-scraper/', import.meta.url);
const scriptData = (await import(new URL('lib/utils/scriptData.js', peerRoot))).default;
const peerVersion = JSON.parse(readFileSync(new URL('package.json', peerRoot), 'utf8')).version;

const versus = process.argv[2];
if (!versus) {
  console.error('usage: node store_google_peer.mjs <path of store_google_versus>');
  process.exit(2);
}

const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

function medianMs (call, roundMs = 40, rounds = 25) {
  const warmUntil = cpuMs() + roundMs * 5;
  while (cpuMs() < warmUntil) call();
  const perCall = [];
  for (let r = 0; r < rounds; ++r) {
    const start = cpuMs();
    let calls = 0;
    do {
      call();
      ++calls;
    } while (cpuMs() - start < roundMs);
    perCall.push((cpuMs() - start) / calls);
  }
  perCall.sort((a, b) => a - b);
  return perCall[Math.floor(perCall.length / 2)];
}

function readBatchexecute (text) {
  const input = JSON.parse(text.split('\n')[3]);
  return input.filter(record => record[0] === 'wrb.fr').map(record => JSON.parse(record[2]));
}

const folder = mkdtempSync(join(tmpdir(), 'vq-peer-'));
try {
  const ours = JSON.parse(execFileSync(versus, [folder], { encoding: 'utf8' }));
  const search = readFileSync(join(folder, 'search.html'), 'utf8');
  const details = readFileSync(join(folder, 'details.html'), 'utf8');
  const answer = readFileSync(join(folder, 'batchexecute.txt'), 'utf8');

  // The peer must read what we read, or its figures mean nothing.
  const searchBlocks = scriptData.parse(search);
  const detailsBlocks = scriptData.parse(details);
  const payloads = readBatchexecute(answer);
  if (!searchBlocks['ds:4'] || Object.keys(detailsBlocks).length !== 14 ||
      !detailsBlocks['ds:5'] || payloads.length !== 10) {
    throw new Error('the peer did not read the generated answers');
  }

  const peer = {
    search: medianMs(() => scriptData.parse(search)),
    details: medianMs(() => scriptData.parse(details)),
    batchexecute: medianMs(() => readBatchexecute(answer))
  };

  const rows = [
    ['search page, every block read (collect_data_blocks)', ours.search.collect_ms, peer.search, true],
    ['search page, apps read (parse_search_page)', ours.search.read_ms, peer.search, false],
    ['details page, every block read (collect_data_blocks)', ours.details.collect_ms, peer.details, true],
    ['details page, app read (parse_details_page)', ours.details.read_ms, peer.details, false],
    ['batchexecute answer (parse_batchexecute)', ours.batchexecute.read_ms, peer.batchexecute, true],
    ['batchexecute answer, every payload tree built', ours.batchexecute.trees_ms, peer.batchexecute, false]
  ];
  const kb = bytes => `${Math.round(bytes / 1024)} KB`;
  console.log(`Google Play readers beside google-play-scraper ${peerVersion}`);
  console.log(`answers: search page ${kb(ours.search.bytes)}, details page ${kb(ours.details.bytes)}, ` +
              `batchexecute ${kb(ours.batchexecute.bytes)}; processor ms per answer, median`);
  console.log('what we read'.padEnd(56) + 'ours ms'.padStart(10) + 'peer ms'.padStart(10) +
              'peer/ours'.padStart(11));
  let failed = false;
  for (const [what, oursMs, peerMs, held] of rows) {
    const ratio = peerMs / oursMs;
    const mark = held ? (ratio >= 3 ? '  (>= 3: holds)' : '  (>= 3: FAILS)') : '';
    if (held && ratio < 3) failed = true;
    console.log(what.padEnd(56) + oursMs.toFixed(3).padStart(10) + peerMs.toFixed(3).padStart(10) +
                ratio.toFixed(1).padStart(10) + 'x' + mark);
  }
  if (failed) process.exitCode = 1;
} finally {
  rmSync(folder, { recursive: true, force: true });
}
