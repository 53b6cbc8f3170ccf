-- =====================================================
-- Kavelo — pending sync dump (writes that never reached
--          the server before a device teardown)
-- =====================================================
-- reference        : 11111111-2222-4333-8444-555555555555
-- trigger          : logout
-- pharmacy         : Pharmacy A
-- organization_id  : A1-b2-C3
-- user             : Sam Lee (user-7)
-- generated_at     : 2025-03-04T05:06:07.089Z UTC
-- operations       : 4
-- tables           : =1, orders=2, order_items=1
--
-- HOW TO USE
--   psql "$DATABASE_URL" -v ON_ERROR_STOP=1 -f <this file>
--
-- The whole script is ONE transaction: it either applies in
-- full or rolls back, so a partial recovery is impossible.
-- Statement order is the original write order, which is what
-- keeps FK parents ahead of children.
--
-- RE-RUNNING IS SAFE ONLY FOR ROWS THAT KEPT THEIR id. Every
-- INSERT is ON CONFLICT (id) DO UPDATE, but the upload pipe
-- reconciles several tables on a natural key instead, so a
-- row whose server twin already exists under a DIFFERENT id
-- is not caught by it. The server-rendered copy names those
-- rows explicitly; this device copy cannot.
--
-- NOTE: values are rendered from the device queue, which
-- only stores TEXT / INTEGER / REAL — it cannot tell a
-- boolean column from a smallint. EVERY value is therefore
-- emitted as a quoted literal, whose type Postgres resolves
-- from the target column on assignment. That is what lets
-- booleans, jsonb, uuid and timestamptz land correctly here.
-- The server-rendered copy of this file (same panel row)
-- reads the real column types and is the one to prefer.
-- =====================================================

BEGIN;

-- [1/4] ps_crud crud_id=1
-- UNPARSEABLE queue row, raw payload preserved below:
-- {"__raw":"not json"}

-- ── transaction 7 ──
-- [2/4] ps_crud crud_id=2
INSERT INTO "orders" ("id", "total", "note", "paid", "meta", "gone") VALUES ('o1', '2.0', 'O''Brien', 'true', '{"a":1}', NULL)
  ON CONFLICT (id) DO UPDATE SET "total" = EXCLUDED."total", "note" = EXCLUDED."note", "paid" = EXCLUDED."paid", "meta" = EXCLUDED."meta", "gone" = EXCLUDED."gone";
-- [3/4] ps_crud crud_id=3
UPDATE "order_items" SET "qty" = '2', "a""b" = '1.5e-7' WHERE id = 'i1';

-- ── transaction 9 ──
-- [4/4] ps_crud crud_id=4
DELETE FROM "orders" WHERE id = 'o2';

COMMIT;

