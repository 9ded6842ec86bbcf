#!/usr/bin/env python3
"""A trader's first session with the plug-in's TCP API, in Python 3 with the standard library only.

Quotes of one HK stock (subscribe, basic price, order book, tick pushes), then a simulated HK order that is
placed below the market so that it does not fill, found, changed and cancelled, then the positions and the
account. Each step prints what it got; the exit status is 0 only when every step got the answer it expects.

    python3 examples/trader.py --port 11111

The protocol in brief: a request is one JSON object on a line that ends with CR LF; every message from the
plug-in, reply or push, is one JSON object followed by CR LF CR LF. Every value is a JSON string. A reply
carries its request's Protocol, and a trade reply also its Cookie; pushes have protocols of their own and may
come at any time, also before the reply one is waiting for, so whatever is not awaited yet is kept.
"""
import argparse
import collections
import json
import socket
import sys
import time

MARKET, CODE = "1", "00700"  # market 1 is HK
ENV = "1"  # EnvType: 0 real trading, 1 simulated trading
PASSWORD = "123456"  # vorn-host's default --trade-password
STEP_SECONDS = 15  # the plug-in answers within 10 s, with error 502 when the host has not
TICK_SECONDS = 30
TICKS_WANTED = 3
STEPS_BELOW_BID = 5  # the market would have to fall six steps while the order lives for it to fill
KEPT_MESSAGES = 1000  # a bound, so that pushes nobody waits for cannot pile up
SEPARATOR = b"\r\n\r\n"


class StepFailed(Exception):
    pass


class Connection:
    """One connection to the plug-in: sends requests, reads messages, keeps those not awaited yet."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=STEP_SECONDS)
        self.received = b""
        self.kept = collections.deque(maxlen=KEPT_MESSAGES)
        self.last_cookie = 0

    def quote(self, protocol, deadline, **params):
        """Sends a quote request and returns its reply; a connection has one of each protocol in flight."""
        self.send(protocol, params)
        return self.wait_for(lambda m: m.get("Protocol") == protocol, deadline)

    def trade(self, protocol, deadline, **params):
        """Sends a trade request with a fresh Cookie and returns the reply that carries it."""
        self.last_cookie += 1
        cookie = str(self.last_cookie)
        self.send(protocol, dict(params, Cookie=cookie))
        # An error found before the request was taken may come without a body, so without the Cookie.
        def wanted(message):
            return (message.get("Protocol") == protocol and
                    (message.get("RetData") or {}).get("Cookie", cookie) == cookie)
        return self.wait_for(wanted, deadline)

    def send(self, protocol, params):
        line = {"Version": "1", "Protocol": protocol, "ReqParam": params}
        self.sock.sendall(json.dumps(line, ensure_ascii=False).encode() + b"\r\n")

    def wait_for(self, wanted, deadline):
        """The first message, kept or new, that wanted() accepts; None once the deadline has passed."""
        for index, message in enumerate(self.kept):
            if wanted(message):
                del self.kept[index]
                return message
        while (message := self.receive(deadline)) is not None:
            if wanted(message):
                return message
            self.kept.append(message)
        return None

    def receive(self, deadline):
        while SEPARATOR not in self.received:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise StepFailed("the plug-in closed the connection")
            self.received += data
        text, self.received = self.received.split(SEPARATOR, 1)
        return json.loads(text)


def step(title, seconds=STEP_SECONDS):
    """Prints the step's title and returns its deadline."""
    print(f"-- {title}", flush=True)
    return time.monotonic() + seconds


def show(text):
    print(f"   {text}", flush=True)


def answer(message):
    """The body of a message that reports success; anything else fails the step."""
    if message is None:
        raise StepFailed("no answer in time")
    if message.get("ErrCode") != "0":
        raise StepFailed(f"{message.get('Protocol')} error {message.get('ErrCode')} {message.get('ErrDesc')}")
    body = message.get("RetData") or {}
    # SvrResult is the host's verdict; a body's own ErrCode is the broker's code for the order.
    if body.get("SvrResult", "0") != "0" or body.get("ErrCode", "0") != "0":
        raise StepFailed(f"{message.get('Protocol')} refused: {json.dumps(body, ensure_ascii=False)}")
    return body


def money(thousandths):
    return f"{int(thousandths) / 1000:.3f}"


def order_push(**fields):
    """Accepts a 6200 push whose order has these field values."""
    def wanted(message):
        order = message.get("RetData") or {}
        return message.get("Protocol") == "6200" and all(order.get(key) == fields[key] for key in fields)
    return wanted


def describe(order):
    return (f"order {order['OrderID']}: buy {order['Qty']} {order['StockCode']} at {money(order['Price'])},"
            f" status {order['Status']}")


def best_bid(conn, title, levels):
    """Asks for the order book, shows it and returns its best bid price."""
    deadline = step(title)
    book = answer(conn.quote("1002", deadline, Market=MARKET, StockCode=CODE, Num=str(levels)))
    gears = book.get("GearArr") or []
    if not gears or int(gears[0]["BuyPrice"]) <= 0:
        raise StepFailed("the book has no bid")
    for gear in gears:
        show(f"bid {money(gear['BuyPrice'])} x {gear['BuyVol']:>6}"
             f"   ask {money(gear['SellPrice'])} x {gear['SellVol']}")
    return int(gears[0]["BuyPrice"])


def quotes(conn):
    """Returns the basic price."""
    deadline = step("1005 subscribe to the basic price (StockSubType 1) and the order book (2)")
    for sub_type in ("1", "2"):
        answer(conn.quote("1005", deadline, Market=MARKET, StockCode=CODE, StockSubType=sub_type))
    show(f"subscribed to {CODE}")

    deadline = step("1001 basic price")
    price = answer(conn.quote("1001", deadline, Market=MARKET, StockCode=CODE))
    show(f"last {money(price['CurPrice'])}, price step {money(price['PriceSpread'])}, lot {price['LotSize']}")

    best_bid(conn, "1002 order book", levels=5)

    deadline = step("1008 register tick pushes (StockPushType 4)")
    answer(conn.quote("1008", deadline, Market=MARKET, StockCode=CODE, StockPushType="4"))
    show("registered")

    deadline = step(f"1033 tick pushes, until {TICKS_WANTED} ticks came", TICK_SECONDS)
    seen = 0
    while seen < TICKS_WANTED:
        push = answer(conn.wait_for(lambda m: m.get("Protocol") == "1033", deadline))
        ticks = push.get("TickerArr") or []
        # A connection's first push carries the stock's latest ticks (up to 200), later ones the new ticks.
        if len(ticks) > TICKS_WANTED:
            show(f"({len(ticks) - TICKS_WANTED} older ticks of this push not shown)")
        for tick in ticks[-TICKS_WANTED:]:
            show(f"tick {tick['Sequence']} {tick['Time']} {money(tick['Price'])} x {tick['Volume']}")
        seen += len(ticks)
    return price


def place_buy(conn, buy_price, lot):
    """Places the buy and returns its LocalID (None when unknown) and the order of its first push.

    A 502 to a placement does not say that the order failed: the host may still place it. Placing again at
    once could buy twice, so the order's push is awaited first and today's orders are searched for it; only
    an order found in neither is placed again, once.
    """
    ours = dict(StockCode=CODE, OrderSide="0", Price=buy_price, Qty=lot)
    for attempt in ("place", "place again"):
        deadline = step(f"6003 {attempt}: a simulated buy {STEPS_BELOW_BID} price steps below the best bid")
        reply = conn.trade("6003", deadline, EnvType=ENV, OrderSide="0", OrderType="0", Price=buy_price,
                           Qty=lot, StockCode=CODE)
        if reply is not None and reply.get("ErrCode") == "502":
            show("no answer in time (502): the order may stand, so it is looked for before placing again")
            deadline = step("6200 the order's push, if it was placed")
            pushed = conn.wait_for(order_push(Status="1", **ours), deadline)
            order = answer(pushed) if pushed is not None else find_order(conn, ours)
            if order is not None:
                show(describe(order) + " (placed after all)")
                return None, order
            continue
        placed = answer(reply)
        local_id, order_id = placed["LocalID"], placed.get("OrderID", "0")
        numbered = "" if order_id != "0" else " (the broker has not numbered it yet)"
        show(f"placed: LocalID {local_id}, OrderID {order_id}{numbered}")

        deadline = step("6200 the order's push")
        # The order's first push comes once the broker has numbered it; 6008 later checks that it is ours.
        wanted = order_push(OrderID=order_id, Status="1") if order_id != "0" else order_push(Status="1", **ours)
        order = answer(conn.wait_for(wanted, deadline))
        show(describe(order))
        return local_id, order
    raise StepFailed("the order was neither answered nor found")


def find_order(conn, fields):
    """A live order of today's with these field values, or None."""
    deadline = step("6008 today's orders: look for it")
    listed = answer(conn.trade("6008", deadline, EnvType=ENV, StockCode=fields["StockCode"]))
    listed = listed.get("HKOrderArr") or []
    found = [item for item in listed
             if item["Status"] == "1" and all(item.get(key) == fields[key] for key in fields)]
    return found[-1] if found else None


def trading(conn, price):
    deadline = step("6100 subscribe to the orders and deals of simulated HK trading")
    sub = answer(conn.trade("6100", deadline, EnvType=ENV, OrderID="", SubOrder="1", SubDeal="1",
                            FirstPush="0"))
    if sub.get("SubOrderSuc") != "1":
        raise StepFailed(f"order subscription not taken: {sub}")
    show("subscribed")

    # Real trading (EnvType 0) needs the unlock first; simulated trading works without it.
    deadline = step("6006 unlock trading")
    answer(conn.trade("6006", deadline, Password=PASSWORD))
    show("unlocked")

    step_price = int(price["PriceSpread"])
    lot = price["LotSize"]
    # The market has moved while the ticks came: the order's price is taken from the book as it is now.
    bid = best_bid(conn, "1002 the best bid now", levels=1)
    buy_price = str(bid - STEPS_BELOW_BID * step_price)
    local_id, order = place_buy(conn, buy_price, lot)
    order_id = order["OrderID"]

    deadline = step("6008 today's orders: find it")
    listed = answer(conn.trade("6008", deadline, EnvType=ENV, OrderID=order_id)).get("HKOrderArr") or []
    ours = [item for item in listed if item["OrderID"] == order_id and local_id in (None, item["LocalID"])]
    if not ours:
        raise StepFailed(f"6008 lists no order {order_id} with LocalID {local_id}: {listed}")
    show(describe(ours[0]) + f", LocalID {ours[0]['LocalID']}")

    # Simulated trading refuses a LocalID without an OrderID: change and cancel by OrderID.
    new_price, new_qty = str(int(buy_price) - step_price), str(2 * int(lot))
    deadline = step("6005 change it: one step lower, two lots")
    answer(conn.trade("6005", deadline, EnvType=ENV, OrderID=order_id, Price=new_price, Qty=new_qty))
    changed = order_push(OrderID=order_id, Price=new_price, Qty=new_qty, Status="1")
    show(describe(answer(conn.wait_for(changed, deadline))))

    deadline = step("6004 cancel it (SetOrderStatus 0)")
    answer(conn.trade("6004", deadline, EnvType=ENV, OrderID=order_id, SetOrderStatus="0"))
    cancelled = order_push(OrderID=order_id, Status="6")
    show(describe(answer(conn.wait_for(cancelled, deadline))) + " (cancelled)")

    deadline = step("6009 positions")
    positions = answer(conn.trade("6009", deadline, EnvType=ENV)).get("HKPositionArr") or []
    for held in positions:
        show(f"{held['StockCode']} {held['StockName']}: {held['Qty']} shares,"
             f" worth {money(held['MarketVal'])}")
    show(f"{len(positions)} positions")

    deadline = step("6007 account")
    account = answer(conn.trade("6007", deadline, EnvType=ENV))
    show(f"buying power {money(account['Power'])}, net assets {money(account['ZCJZ'])}, "
         f"securities {money(account['ZQSZ'])}, cash {money(account['XJJY'])}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=11111, help="the plug-in's port on 127.0.0.1 (11111)")
    port = parser.parse_args().port
    try:
        conn = Connection(port)
        trading(conn, quotes(conn))
    except (StepFailed, OSError) as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print("every step got the answer it expects", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
