#!/usr/bin/env python3
"""The ctest test example_trader_unknown_outcome: examples/trader.py's placement step against a scripted
connection. A placement answered 502 may still stand, so the example must look for the order before it
places it again, and place it again only when the order is found nowhere."""
import argparse
import importlib.util
import sys
import unittest

PRICE, LOT = "339000", "100"


def load_trader(path):
    spec = importlib.util.spec_from_file_location("trader", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def reply(protocol, err="0", **body):
    return {"Protocol": protocol, "ErrCode": err, "ErrDesc": "", "RetData": body}


def order(trader, status="1", order_id="81000000016", local_id="1"):
    return dict(StockCode=trader.CODE, OrderSide="0", Price=PRICE, Qty=LOT, Status=status, OrderID=order_id,
                LocalID=local_id)


def push(trader, placement=1, **fields):
    """The order push that the given placement (1 the first, 2 the second) leads to."""
    return placement, {"Protocol": "6200", "ErrCode": "0", "ErrDesc": "", "RetData": order(trader, **fields)}


class ScriptedConnection:
    """Answers each trade request with the next scripted reply of its protocol. A push can be taken once the
    placement it follows has been sent."""

    def __init__(self, replies, pushes=()):
        self.replies = {protocol: list(answers) for protocol, answers in replies.items()}
        self.pushes = list(pushes)
        self.sent = []

    def trade(self, protocol, deadline, **params):
        self.sent.append(protocol)
        return self.replies[protocol].pop(0)

    def wait_for(self, wanted, deadline):
        for index, (placement, message) in enumerate(self.pushes):
            if placement <= self.sent.count("6003") and wanted(message):
                del self.pushes[index]
                return message
        return None


class PlacementAnsweredLate(unittest.TestCase):
    def place(self, conn):
        return TRADER.place_buy(conn, PRICE, LOT)

    def test_an_answered_placement_is_placed_once(self):
        conn = ScriptedConnection({"6003": [reply("6003", LocalID="1", OrderID="81000000016")]},
                                  [push(TRADER)])
        local_id, placed = self.place(conn)
        self.assertEqual((local_id, placed["OrderID"], conn.sent), ("1", "81000000016", ["6003"]))

    def test_a_502_whose_order_is_pushed_is_not_placed_again(self):
        conn = ScriptedConnection({"6003": [reply("6003", "502", LocalID="0")]}, [push(TRADER)])
        local_id, placed = self.place(conn)
        self.assertEqual((local_id, placed["OrderID"], conn.sent), (None, "81000000016", ["6003"]))

    def test_a_502_whose_order_is_listed_is_not_placed_again(self):
        conn = ScriptedConnection({"6003": [reply("6003", "502", LocalID="0")],
                                   "6008": [reply("6008", HKOrderArr=[order(TRADER, status="6", order_id="9"),
                                                                      order(TRADER)])]})
        local_id, placed = self.place(conn)
        self.assertEqual((placed["OrderID"], conn.sent), ("81000000016", ["6003", "6008"]))

    def test_a_502_whose_order_is_found_nowhere_is_placed_again_once(self):
        conn = ScriptedConnection({"6003": [reply("6003", "502", LocalID="0"),
                                            reply("6003", LocalID="2", OrderID="81000000017")],
                                   "6008": [reply("6008", HKOrderArr=[])]},
                                  [push(TRADER, 2, order_id="81000000017", local_id="2")])
        local_id, placed = self.place(conn)
        self.assertEqual((local_id, placed["OrderID"], conn.sent), ("2", "81000000017", ["6003", "6008", "6003"]))

    def test_two_502s_in_a_row_fail_the_step(self):
        conn = ScriptedConnection({"6003": [reply("6003", "502"), reply("6003", "502")],
                                   "6008": [reply("6008", HKOrderArr=[]), reply("6008", HKOrderArr=[])]})
        with self.assertRaises(TRADER.StepFailed):
            self.place(conn)
        self.assertEqual(conn.sent, ["6003", "6008", "6003", "6008"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--example", required=True, help="examples/trader.py")
    args, rest = parser.parse_known_args()
    TRADER = load_trader(args.example)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
