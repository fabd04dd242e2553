-- A data folder's vimba.db as a server of schema version 3 left it: a finished
-- and a resumable game, an account with a session, both games owned, a
-- verdict and a blocked address.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE games (  id TEXT PRIMARY KEY,  token_hash TEXT NOT NULL,  state TEXT NOT NULL,  outcome TEXT NOT NULL DEFAULT '',  name TEXT NOT NULL DEFAULT '',  race TEXT NOT NULL DEFAULT '',  profession TEXT NOT NULL DEFAULT '',  level INTEGER NOT NULL DEFAULT 0,  turn INTEGER NOT NULL DEFAULT 0,  points INTEGER NOT NULL DEFAULT 0,  keys INTEGER NOT NULL DEFAULT 0,  started INTEGER NOT NULL,  ended INTEGER NOT NULL DEFAULT 0);
INSERT INTO games VALUES('00000000000000a1','token-a1','finished','victory','Aino','haltia','velho',4,321,1500,88,1000,2000);
INSERT INTO games VALUES('00000000000000a2','token-a2','resumable','','','','',0,0,0,0,3000,0);
CREATE TABLE accounts (  id INTEGER PRIMARY KEY,  name TEXT NOT NULL,  name_key TEXT NOT NULL UNIQUE,  password_hash TEXT NOT NULL,  hidden INTEGER NOT NULL DEFAULT 0,  created INTEGER NOT NULL);
INSERT INTO accounts VALUES(1,'Aino','aino','$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g',0,900);
CREATE TABLE sessions (  token_hash TEXT PRIMARY KEY,  account INTEGER NOT NULL REFERENCES accounts (id),  expires INTEGER NOT NULL);
INSERT INTO sessions VALUES('session-1',1,99999999999);
CREATE TABLE game_owners (  game TEXT PRIMARY KEY REFERENCES games (id),  account INTEGER NOT NULL REFERENCES accounts (id),  board TEXT NOT NULL,  day INTEGER NOT NULL DEFAULT 0);
INSERT INTO game_owners VALUES('00000000000000a1',1,'free',0);
INSERT INTO game_owners VALUES('00000000000000a2',1,'free',0);
CREATE TABLE verdicts (  game TEXT PRIMARY KEY REFERENCES games (id),  flagged INTEGER NOT NULL,  reason TEXT NOT NULL,  outcome TEXT NOT NULL,  race TEXT NOT NULL,  profession TEXT NOT NULL,  level INTEGER NOT NULL,  points INTEGER NOT NULL,  turn INTEGER NOT NULL,  keys INTEGER NOT NULL);
INSERT INTO verdicts VALUES('00000000000000a1',0,'','victory','haltia','velho',4,1500,321,88);
CREATE TABLE blocked_addresses (address TEXT PRIMARY KEY);
INSERT INTO blocked_addresses VALUES('192.0.2.7');
CREATE INDEX games_by_state ON games (state, started);
CREATE INDEX game_owners_by_account ON game_owners (account, board, day);
CREATE INDEX verdicts_by_rank ON verdicts (flagged, outcome, points);
COMMIT;
PRAGMA user_version=3;
