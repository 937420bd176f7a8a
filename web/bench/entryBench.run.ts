import { runEntryBench } from './entryBench';

it('prints the order-entry figures', async () => {
  console.log(await runEntryBench({ orders: Number(process.env.BENCH_ORDERS ?? 40) }));
});
