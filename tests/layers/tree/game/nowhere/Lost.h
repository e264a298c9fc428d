#pragma once

// A folder of game/ with no row in the table.
