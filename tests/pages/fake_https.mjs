// An HTTPS server on 127.0.0.1 standing in for outside services, with a throwaway certificate
// authority and server certificate made by openssl at test time, and the scenario entries that
// point Quillbeam's HTTPS client at it by the services' real host names.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';

function makeCertificates(dir, hosts) {
  const f = (name) => path.join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  const ecKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl('req', '-x509', ...ecKey, '-keyout', f('ca-key.pem'), '-out', f('ca.pem'), '-days', '1',
    '-subj', '/CN=Quillbeam test authority', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign');
  writeFileSync(f('cert.ext'), `subjectAltName=${hosts.map((h) => 'DNS:' + h).join(',')}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  openssl('req', ...ecKey, '-keyout', f('key.pem'), '-out', f('cert.csr'), '-subj', '/CN=' + hosts[0]);
  openssl('x509', '-req', '-in', f('cert.csr'), '-CA', f('ca.pem'), '-CAkey', f('ca-key.pem'), '-CAcreateserial',
    '-out', f('cert.pem'), '-days', '1', '-extfile', f('cert.ext'));
  return { ca: f('ca.pem'), cert: readFileSync(f('cert.pem')), key: readFileSync(f('key.pem')) };
}

// Serves `handler` for `hosts`; `services` holds the scenario's connectTo and caFile entries.
export async function startFakeHttps(hosts, handler) {
  const dir = mkdtempSync(path.join(tmpdir(), 'qb-tls-'));
  const { ca, cert, key } = makeCertificates(dir, hosts);
  const server = https.createServer({ cert, key }, handler);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  return {
    services: { connectTo: hosts.map((h) => `${h}:443:127.0.0.1:${port}`), caFile: ca },
    close() {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
