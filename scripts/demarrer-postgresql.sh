#!/usr/bin/env bash
# Starts a database server for the tests in a temporary folder: a new cluster listening on a free
# loopback port with TLS only, its certificate signed by a certificate authority made here, a
# database "vantaro" owned by a user "vantaro" with a password. Writes into <sortie>:
#   uri          the connection URI (password included, sslrootcert pointing at ca.crt)
#   ca.crt       the certificate authority that signed the server's certificate
#   autre-ca.crt an authority that did not
#   dossier      the cluster's folder, for arreter-postgresql.sh
#
#   demarrer-postgresql.sh <sortie>
set -euo pipefail
sortie=$(realpath -m "$1")
binaires=/usr/lib/postgresql/15/bin
mkdir -p "$sortie"
[[ -f "$sortie/dossier" ]] && bash "$(dirname "$0")/arreter-postgresql.sh" "$sortie"

source "$(dirname "$0")/proprietaire-essais.sh"

dossier=$(mktemp -d /tmp/vantaro-postgresql.XXXXXX)
chmod 755 "$dossier"
echo "$dossier" >"$sortie/dossier"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mot_de_passe=$(openssl rand -hex 16)

cd "$dossier"
certificat() {  # <nom> <sujet> [options de signature...]
    openssl req -new -nodes -newkey rsa:2048 -subj "$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
}
certificat ca "/CN=Autorite des essais Vantaro"
openssl x509 -req -in ca.csr -signkey ca.key -days 2 -out ca.crt \
    -extfile <(printf 'basicConstraints=critical,CA:true\nkeyUsage=keyCertSign,cRLSign\n') 2>/dev/null
certificat autre-ca "/CN=Autre autorite"
openssl x509 -req -in autre-ca.csr -signkey autre-ca.key -days 2 -out autre-ca.crt \
    -extfile <(printf 'basicConstraints=critical,CA:true\n') 2>/dev/null
certificat serveur "/CN=127.0.0.1"
openssl x509 -req -in serveur.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
    -out serveur.crt -extfile <(printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n') 2>/dev/null
chmod 600 serveur.key
cp ca.crt autre-ca.crt "$sortie/"
mkdir donnees
chown -R "$proprietaire" "$dossier"
en_proprietaire "$binaires/initdb" -D "$dossier/donnees" -U postgres --no-locale -E UTF8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dossier/initdb.log"
# Only the server's own socket is trusted; over the network only TLS with a password, but for
# the one role that stands for a server that also takes plain connections.
cat >"$dossier/donnees/pg_hba.conf" <<HBA
local all all trust
host all vantaro_clair 127.0.0.1/32 scram-sha-256
hostssl all all 127.0.0.1/32 scram-sha-256
HBA
cat >>"$dossier/donnees/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dossier'
ssl = on
ssl_cert_file = '$dossier/serveur.crt'
ssl_key_file = '$dossier/serveur.key'
lc_messages = 'C'
CONF
en_proprietaire "$binaires/pg_ctl" -D "$dossier/donnees" -l "$dossier/serveur.log" -w start >/dev/null
en_proprietaire psql -q -h "$dossier" -p "$port" -U postgres -d postgres \
    -c "CREATE ROLE vantaro LOGIN PASSWORD '$mot_de_passe'" \
    -c "CREATE ROLE vantaro_clair LOGIN PASSWORD '$mot_de_passe' IN ROLE vantaro" \
    -c "CREATE DATABASE vantaro OWNER vantaro"
echo "postgresql://vantaro:$mot_de_passe@127.0.0.1:$port/vantaro?sslrootcert=$sortie/ca.crt" \
    >"$sortie/uri"
