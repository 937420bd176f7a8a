/** An exchange request that failed: its HTTP status, 0 when no answer arrived. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = 'HttpError';
  }
}
