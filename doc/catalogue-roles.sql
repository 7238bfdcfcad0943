-- Roles for a shared catalogue: kx_reader searches, lists, exports and pulls; kx_writer also
-- publishes, adds and removes volumes. Run it with psql as the owner of the catalogue's tables,
-- in the catalogue's database, after the first publish has created them (the owner also runs
-- the upgrades of later versions). Replace both passwords first; users keep theirs in
-- ~/.pgpass or a service file, never in Kavorex's settings.
CREATE ROLE kx_reader LOGIN PASSWORD 'reader password';
CREATE ROLE kx_writer LOGIN PASSWORD 'writer password';

GRANT USAGE ON SCHEMA public TO kx_reader, kx_writer;
GRANT SELECT ON kx_schema, kx_volume, kx_folder, kx_entry TO kx_reader, kx_writer;
GRANT INSERT, UPDATE, DELETE ON kx_volume, kx_folder, kx_entry TO kx_writer;
GRANT USAGE ON SEQUENCE kx_volume_id_seq TO kx_writer;
