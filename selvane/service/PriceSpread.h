#pragma once
// Moves an order price (thousandths) onto the host's price step: mode 1 up to the next step, mode 2 down to
// the step below. Other modes, no quote service, a price of 0, a step of 0 or less, or a price already on the
// step: the price unchanged; also when rounding up would leave 32 bits.
#include "platform/WinTypes.h"

class IHostQuoteData;

unsigned AdjustPriceBySpread(unsigned price, int mode, INT64 stockId, IHostQuoteData* quoteData);
