import { runGridBench } from './gridBench';

it('prints the grid figures', async () => {
  console.log(await runGridBench({ seconds: Number(process.env.BENCH_SECONDS ?? 8) }));
});
