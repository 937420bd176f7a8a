import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** A throw-away certificate authority and one server certificate it signed. */
export interface TestCa {
  dir: string;
  /** PEM file of the authority: NODE_EXTRA_CA_CERTS, SSL_CERT_FILE. */
  caFile: string;
  cert: string;
  key: string;
  /** Base64 SHA-256 of the server key, for Chromium's certificate key list. */
  spki: string;
}

function openssl(args: string[], cwd: string): Buffer {
  return execFileSync('openssl', args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
}

/**
 * Makes the authority and a server certificate for loopback and the given host
 * names. With `dir` set and already holding them, reuses that pair, so a test
 * runner can make it once and hand the folder to every worker.
 */
export function makeTestCa(hosts: string[], dir?: string): TestCa {
  const where = dir ?? mkdtempSync(join(tmpdir(), 'peers-ca-'));
  mkdirSync(where, { recursive: true });
  const caFile = join(where, 'ca.crt');
  if (!existsSync(join(where, 'spki.txt'))) {
    const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
    openssl(
      [
        'req',
        '-x509',
        ...ec,
        '-keyout',
        'ca.key',
        '-out',
        'ca.crt',
        '-days',
        '2',
        '-subj',
        '/CN=velatrix test peers CA',
        '-addext',
        'basicConstraints=critical,CA:TRUE',
        '-addext',
        'keyUsage=critical,keyCertSign,cRLSign',
      ],
      where,
    );
    openssl(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=velatrix test peers'], where);
    const names = ['IP:127.0.0.1', 'DNS:localhost', ...hosts.map((h) => `DNS:${h}`)].join(',');
    writeFileSync(
      join(where, 'server.ext'),
      [
        `subjectAltName=${names}`,
        'basicConstraints=CA:FALSE',
        'keyUsage=critical,digitalSignature',
        'extendedKeyUsage=serverAuth',
        '',
      ].join('\n'),
    );
    openssl(
      [
        'x509',
        '-req',
        '-in',
        'server.csr',
        '-CA',
        'ca.crt',
        '-CAkey',
        'ca.key',
        '-CAcreateserial',
        '-out',
        'server.crt',
        '-days',
        '2',
        '-extfile',
        'server.ext',
      ],
      where,
    );
    const pub = openssl(['x509', '-in', 'server.crt', '-pubkey', '-noout'], where);
    const der = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: pub });
    const digest = execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: der });
    writeFileSync(join(where, 'spki.txt'), digest.toString('base64'));
  }
  return {
    dir: where,
    caFile,
    cert: readFileSync(join(where, 'server.crt'), 'utf8'),
    key: readFileSync(join(where, 'server.key'), 'utf8'),
    spki: readFileSync(join(where, 'spki.txt'), 'utf8').trim(),
  };
}
